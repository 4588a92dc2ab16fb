// Deletion of objects when the process exits.
#pragma once

class DeleteAble {
 public:
  virtual ~DeleteAble() = default;

  // Takes over an object that came from `new`, or null. Lower orders are deleted first, equal ones as they came.
  static void deleteAtExit(DeleteAble* object, float order);
};

// The exit handler that deletes them.
void zap_them();
