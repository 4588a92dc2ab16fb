#include "shared/stp_transport/endpoint/foreground.h"

// There are no windows here.
void request_foreground() {}
