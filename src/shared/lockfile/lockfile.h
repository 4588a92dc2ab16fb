// Advisory locks between processes.
//
// A path is locked by holding open a file of the same name with the extension ".lock", so "a.x" and "a.y" share a lock.
// The system deletes that file when its holder closes it or dies. It names its holder, so that one that was left behind
// all the same can be recognised and removed.
#pragma once

#include <cstdint>
#include <memory>

// A held lock.
struct gen_filelock;

inline constexpr int kLockWaitForever = -1;
inline constexpr int kLockNeverStale = -1;

// Tries to take the lock for `wait_seconds`; once for 0. Returns whether it is held, and stores it, or null, in *lock.
// A lock file that nobody holds open is removed when its holder on this machine is dead or it is older than
// `stale_seconds`. *hard_failure tells of an error that retrying cannot cure; *lock is then left alone.
bool gen_lockfile(const char* path, gen_filelock** lock, int wait_seconds, int stale_seconds, bool* hard_failure);
bool gen_lockfile_simple(const char* path, gen_filelock** lock, int wait_seconds, int stale_seconds);

// Releases a lock and frees it. False for null, and when its file could not be closed.
bool gen_unlockfile(gen_filelock* lock);

// Owns a held lock, which may be null.
struct FileUnlock {
  void operator()(gen_filelock* lock) const { gen_unlockfile(lock); }
};
using FileLock = std::unique_ptr<gen_filelock, FileUnlock>;

// The exit handler: releases all locks that are still held. Nothing is freed from then on.
void gen_unlock_all_file_locks();

// Add a lock to, and take it from, those that the exit handler releases. Locking and unlocking do so themselves.
void gen_remember_file_lock(gen_filelock* lock);
void gen_forget_file_lock(gen_filelock* lock);

// Writes a lock file's contents to an open system handle: the process id and the size of the machine id, each as 32
// little-endian bits, then the machine id with its terminator. False when a write fails.
bool create_lock_file(void* handle, const char* machine_id, int32_t pid);

// Removes a lock file that was left behind. False, with the last error set, only when a removal failed. Judging a dead
// holder takes a lock on the lock file; the caller receives that in *locks_lock, else null, and releases it after its
// own attempt.
bool remove_stale_lock(const char* lock_path, int stale_seconds, const char* machine_id, gen_filelock** locks_lock);

// Stores the serial number of drive C:, or else of the current drive. False, and 0, when neither is known.
bool gen_getdiskserial(uint32_t* serial);

// Extension point for tracing. Does nothing and returns 0.
int gen_locktrace(const char* event);
