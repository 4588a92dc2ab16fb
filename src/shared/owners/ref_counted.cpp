#include "shared/owners/ref_counted.h"

void RefCounted::release() {
  if (destroying_ || --references_ > 0) return;
  destroying_ = true;
  delete this;
}
