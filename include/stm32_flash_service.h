/* The entry points of stm32_flash_service.dll, for whoever writes a host.
 *
 * The library creates no threads and takes no locks: make every call from one thread.
 *
 * A connection is a stream of packets in each direction. Its life:
 *
 *   1. initializeService("stm32Flash_so", ...) exchanges buffers and gives the connection's id.
 *   2. The host writes its negotiation packet and calls negotiate(id), which sends the library's. The host has route
 *      number 1, the service route number 2.
 *   3. The host writes a FlashDriver request and calls the library's wake function. Inside that call the library sends
 *      requests of its own, such as target reads and writes, and at last the reply.
 *   4. shutdownService(id).
 *
 * The buffer contract. Each side owns one output buffer and publishes the addresses of its four fields:
 *
 *   int start;     the offset in the block of the first pending byte
 *   int length;    the number of pending bytes
 *   int capacity;  the size of the block, which the reader never uses
 *   char* block;
 *
 * To send, append at block + start + length, raise length, and call the other side's wake function. The owner may move
 * or replace its block whenever it appends, so a reader goes through the published addresses every time.
 *
 * To receive, copy all `length` bytes from block + start, then set the owner's length and start to 0. Never write into
 * the other side's block. The bytes need not end on a packet boundary. A length of 0 or less is nothing pending;
 * pending bytes at a negative start, or in a null block, end the connection.
 *
 * Calls nest. The library's wake function reads and handles the host's bytes before it returns, and calls hostWake for
 * each packet that it sends meanwhile. The host answers a request inside hostWake, by sending as above. The library
 * waits for an answer without a time limit, so a host that leaves a request unanswered never gets control back. A
 * request that the host sends from inside hostWake is served at once, nested in the library's. If it has the header
 * flag 0x4, that happens only when it continues the same conversation at a greater depth; otherwise it is held back
 * until the library is idle and is woken again.
 */
#ifndef STM32_FLASH_SERVICE_H
#define STM32_FLASH_SERVICE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a connection to the named service. Returns its id, which is 1 or more, or -1. A null serviceName, hostWake,
 * field of the host's buffer other than its capacity, or out-pointer gives -1.
 *
 * hostOut...    The fields of the host's output buffer. They must stay where they are until shutdownService returns.
 * hostWake      Called with hostWakeArg after the library has appended output.
 * libOut...     Receive the addresses of the fields of the library's output buffer.
 * libWake       Receives the library's wake function, and libWakeArg the argument to call it with.
 * hostRead      Called with hostReadArg to ask the host to take output that is still pending; may be null.
 * libraryPath   The path from which the host loaded the library.
 *
 * What the lib... arguments receive is valid only after success, and only until shutdownService is called. */
int initializeService(const char* serviceName, int* hostOutStart, int* hostOutLength, int* hostOutCapacity,
                      char** hostOutBuffer, void (*hostWake)(int), int hostWakeArg, int** libOutStart,
                      int** libOutLength, int** libOutCapacity, char*** libOutBuffer, void (**libWake)(int),
                      int* libWakeArg, void (*hostRead)(int), int hostReadArg, const char* libraryPath);

/* Sends the service's message table and waits, without a time limit, for the host's. Returns 1 once both are
 * exchanged; 0 for an unknown id or when the connection fails. */
int negotiate(int id);

/* Handles the host's pending bytes, as the wake function does, and then calls hostRead if output of the library is
 * pending. Does nothing for an unknown id or when the host has no bytes pending. */
void driveIdle(int id);

/* Closes a connection; an unknown id is ignored. It may be called from inside hostWake or hostRead: the request that is
 * being served then fails and gets no reply. The library neither calls the host nor reads its buffer afterwards. Once
 * every connection is closed, ids start again at 1. */
void shutdownService(int id);

/* Optional: passes down run-time switch settings, as arguments such as "-ORXX<name>" in argv[1] to argv[argc - 1]. Only
 * the first call counts, and only when it comes before the first initializeService. */
void GSwitch_SORegistrationCallback(const char* program, int argc, char** argv);

/* Optional: hands over the callbacks of the host's trace log. Until then the library's records are dropped. The table
 * and the records are described in stm32_flash_service_log.h. */
struct ORXLogRegistration;
void OSPRA_SharedLibraryRegistrationCallbackV2(const struct ORXLogRegistration* table);

/* The version of the logging interface: 4. */
int OSPRA_GetSharedLibraryLoggingVersion(void);

#ifdef __cplusplus
}
#endif

#endif
