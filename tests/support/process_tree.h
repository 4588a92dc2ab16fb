// Keeping a test program's child processes from outliving it.
#pragma once

// Makes every process that this one starts from now on, and every process that those start, end when this one ends,
// however it ends. So a test that CTest stops for taking too long leaves nothing running. Processes that need to
// outlive their parent are then impossible; no test needs one.
void end_descendants_with_this_process();
