// The kernel kit: threads, named ports, the system clock.
//
// Threads are pthreads with a record of their own (name, priority, state,
// exit status). A thread made by spawn_thread waits, suspended, until
// resume_thread starts it. Threads made otherwise (the main thread, threads of
// libraries) get an id and a record the first time they call a function of
// this kit.
//
// Kernel calls that block (snooze, snooze_until, read_port*, write_port*,
// port_buffer_size*, wait_for_thread and waiting while suspended) are the
// thread's cancellation points: that is where it sees kill_thread and
// suspend_thread made by another thread.
//
// kill_thread never stops a thread in the middle of its code, since that
// would leave whatever it holds (locks, memory in use) in an undefined state.
// It asks the thread to end and waits until it has: from the request on, every
// blocking kernel call of that thread returns B_INTERRUPTED at once instead of
// blocking, so a body that checks the results of its kernel calls (or its own
// stop flag) returns soon; the thread's exit hooks then run as usual. A thread
// killed before it was ever resumed ends without running its function.
#pragma once

#include <SupportDefs.h>

#include <sys/types.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;

typedef int32 (*thread_func)(void* data);

#define B_OS_NAME_LENGTH 32

// Thread priorities. 10 is the normal priority; priorities are recorded as
// given and applied best effort as a per-thread nice value (lowering always
// works, raising only where the process is allowed to).
enum {
    B_IDLE_PRIORITY = 0,
    B_LOWEST_ACTIVE_PRIORITY = 1,
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
    B_URGENT_PRIORITY = 110,
    B_REAL_TIME_PRIORITY = 120,
};

typedef enum {
    B_THREAD_RUNNING = 1,
    B_THREAD_READY,
    B_THREAD_RECEIVING, // blocked reading a port
    B_THREAD_ASLEEP,    // in snooze
    B_THREAD_SUSPENDED, // not yet resumed, or suspended
    B_THREAD_WAITING,   // blocked in another kernel call
} thread_state;

typedef struct {
    thread_id thread;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    thread_state state;
    int32 priority;
    bigtime_t user_time;
    bigtime_t kernel_time;
} thread_info;

// Flags of the *_etc calls. With B_RELATIVE_TIMEOUT the timeout counts from
// the call, with B_ABSOLUTE_TIMEOUT it is a system_time() value; without
// either the call waits without limit. A relative timeout of 0 never blocks
// and answers B_WOULD_BLOCK where it would have; a timeout that runs out
// answers B_TIMED_OUT.
enum {
    B_CAN_INTERRUPT = 0x01,
    B_TIMEOUT = 0x08,
    B_RELATIVE_TIMEOUT = 0x08,
    B_ABSOLUTE_TIMEOUT = 0x10,
};

enum { B_SYSTEM_TIMEBASE = 0 };

// ---- Threads ---------------------------------------------------------------

// Creates a thread that will run func(data), suspended: it starts running
// only with resume_thread (or when another thread waits for it). name may be
// null (empty name); names longer than B_OS_NAME_LENGTH - 1 bytes are cut at a
// character boundary. Returns the new id (> 0) or B_NO_MORE_THREADS.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);

// Starts a thread that was never started, or continues a suspended one.
// B_BAD_THREAD_STATE when the thread is neither (nothing changes).
status_t resume_thread(thread_id thread);

// Suspends a thread until resume_thread. A thread that suspends itself stops
// at once; another thread stops at its next cancellation point (at once when
// it is blocked in one).
status_t suspend_thread(thread_id thread);

// Asks the thread to end and waits until it has (see the top of this file).
// Killing the calling thread is exit_thread(B_INTERRUPTED).
status_t kill_thread(thread_id thread);

// Whether kill_thread has asked the calling thread to end. A wait of another
// kit that blocks outside this kit's calls checks it now and then, so that a
// killed thread gives up there too.
bool kill_requested();

// Shows the calling thread as B_THREAD_WAITING in get_thread_info (true)
// or as running again (false): a wait of another kit that blocks outside
// this kit's calls (a sender waiting for room in a looper's queue) says so.
void show_thread_waiting(bool waiting);

// Waits until the thread has ended and gives its exit status (the value its
// function returned, or the one given to exit_thread; B_INTERRUPTED for a
// thread killed before it started). A thread that was never started is started
// first. The status of an ended thread stays available to later waits (for the
// most recent 1024 ended threads). B_BAD_THREAD_ID for an unknown thread,
// B_NOT_ALLOWED for the calling thread, B_INTERRUPTED when the waiting thread
// is killed meanwhile.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// Ends the calling thread with the given status. Its stack is unwound (the
// destructors of its objects run), then its exit hooks run. Must not be called
// from a destructor or another noexcept function.
[[noreturn]] void exit_thread(status_t status);

status_t rename_thread(thread_id thread, const char* newName);

// Records the priority and applies it best effort. Returns the previous
// priority, or B_BAD_VALUE for a priority outside 0–120.
status_t set_thread_priority(thread_id thread, int32 newPriority);

// Registers hook(data) to run on the calling thread when it ends; hooks run
// in the reverse order of registration.
status_t on_exit_thread(void (*hook)(void*), void* data);

status_t get_thread_info(thread_id thread, thread_info* info);

// The id of the thread with that name (of this process), or of the calling
// thread when name is null. B_NAME_NOT_FOUND when no thread has the name.
thread_id find_thread(const char* name);

// ---- Time ------------------------------------------------------------------

// Microseconds of a monotonic clock (plus the offset that tests may set, see
// SystemTimeControl.h).
bigtime_t system_time();

// Sleeps for the given microseconds. B_OK after the full time, B_INTERRUPTED
// when the thread was killed meanwhile.
status_t snooze(bigtime_t microseconds);

// Sleeps until system_time() reaches time (the only timebase is
// B_SYSTEM_TIMEBASE).
status_t snooze_until(bigtime_t time, int timeBase);

// ---- Ports -----------------------------------------------------------------
//
// A port is a queue of messages (a code and a block of bytes) with a capacity.
// Writers block while it is full, readers while it is empty; delete_port wakes
// both with B_BAD_PORT_ID. A port with a name is also reachable from other
// processes of the same user: find_port of that name in another process
// returns a local id through which write_port* sends to it (such ids only
// write: reading them answers B_NOT_ALLOWED). The name is published until the
// port is deleted (or its process ends); a name published by a process that
// ended without deleting its port is treated as absent.

typedef struct {
    port_id port;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    int32 capacity;
    int32 queue_count;
    int32 total_count;
} port_info;

// The largest block one message may carry.
#define B_MAX_PORT_MESSAGE_SIZE (16 * 1024 * 1024)
// The largest capacity of a port.
#define B_MAX_PORT_CAPACITY 4096

// capacity 1 – B_MAX_PORT_CAPACITY; name may be null. Returns the id or an
// error (B_BAD_VALUE, B_NO_MORE_PORTS).
port_id create_port(int32 capacity, const char* name);

// A port of this process with the name, else one published by another process
// of this user (through a local id, the same one while the link to that port
// stays open; a lookup that finds the link closed forgets that id).
// B_NAME_NOT_FOUND otherwise.
port_id find_port(const char* name);

status_t write_port(port_id port, int32 code, const void* buffer, size_t bufferSize);
status_t write_port_etc(port_id port, int32 code, const void* buffer, size_t bufferSize,
                        uint32 flags, bigtime_t timeout);

// Reads the oldest message: its code into *code, up to bufferSize bytes of its
// block into buffer. Returns the number of bytes copied, or an error.
ssize_t read_port(port_id port, int32* code, void* buffer, size_t bufferSize);
ssize_t read_port_etc(port_id port, int32* code, void* buffer, size_t bufferSize, uint32 flags,
                      bigtime_t timeout);

// Waits for a message and returns the size of the oldest message's block,
// without reading it.
ssize_t port_buffer_size(port_id port);
ssize_t port_buffer_size_etc(port_id port, uint32 flags, bigtime_t timeout);

// The number of messages queued.
ssize_t port_count(port_id port);

status_t get_port_info(port_id port, port_info* info);

// Closes the port for writing: further writes fail with B_BAD_PORT_ID, the
// queued messages can still be read (a read of an empty closed port fails
// with B_BAD_PORT_ID instead of blocking).
status_t close_port(port_id port);

// Deletes the port (or forgets a local id of another process's port): the
// queued messages are dropped, blocked readers and writers return
// B_BAD_PORT_ID.
status_t delete_port(port_id port);
