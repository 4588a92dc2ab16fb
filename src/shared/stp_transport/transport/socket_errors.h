// The status texts for the error numbers of Windows Sockets. All are static.
#pragma once

const char* stp_write_error_text(int error);
const char* stp_read_error_text(int error);
const char* stp_connect_error_text(int error);
