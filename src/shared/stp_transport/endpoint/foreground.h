#pragma once

// Makes the window system's set-foreground request, naming no window.
void request_foreground();
