// The MD5 message digest of RFC 1321. Fit for telling contents apart, not for withstanding an attacker.
#pragma once

#include <cstdint>

struct MD5Context {
  uint32_t state[4] = {};   // The chaining values A, B, C and D.
  uint32_t count[2] = {};   // Message bits so far, low word first.
  uint8_t buffer[64] = {};  // The block that is not yet complete.
};

// Starts a new message. Returns `context`.
MD5Context* md5Init(MD5Context* context);

// Adds `length` bytes to the message.
void md5Update(MD5Context* context, const void* data, uint32_t length);

// Ends the message, writes its digest and clears the context.
void md5Final(uint8_t digest[16], MD5Context* context);

// Compresses one block into the state, without counting it.
void md5Transform(MD5Context* context, const uint8_t block[64]);
