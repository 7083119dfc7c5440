// Loaded into Wine when it runs on QEMU (see emulated-wine). It is built without the headers of a
// 32-bit C library at hand, so it declares the little that it needs.
extern char** environ;
int* __errno_location(void);
int execve(const char* path, char* const argv[], char* const environment[]);
char* getenv(const char* name);
long syscall(long number, ...);
int unsetenv(const char* name);

enum { SYS_munmap = 91, SYS_mmap2 = 192, MAP_FIXED_NOREPLACE = 0x100000, ENOEXEC = 8, EEXIST = 17, EINVAL = 22 };

// The 64-bit programs that Wine starts couldn't load this library.
__attribute__((constructor)) static void KeepToThisProcess(void) { unsetenv("LD_PRELOAD"); }

static void* FailToMap(int error) {
    *__errno_location() = error;
    return (void*)-1;
}

// QEMU maps elsewhere when the place is taken, and Wine then searches the address space for a minute.
void* mmap64(void* wanted, unsigned size, int protection, int flags, int file, long long offset) {
    if (offset & 0xFFF) return FailToMap(EINVAL);
    void* place = (void*)syscall(SYS_mmap2, wanted, size, protection, flags, file, (unsigned)(offset >> 12));
    if (!(flags & MAP_FIXED_NOREPLACE) || place == wanted || place == (void*)-1) return place;
    syscall(SYS_munmap, place, size);
    return FailToMap(EEXIST);
}

// Wine starts a process by running its loader again, which needs the emulator too.
int execv(const char* path, char* const argv[]) {
    execve(path, argv, environ);
    if (*__errno_location() != ENOEXEC) return -1;
    return execve(getenv("KELMP3_LOADER"), argv, environ);
}

// QEMU leaves the processor's trap number out of a signal's context, and Wine tells faults apart by it.
typedef void (*Handler)(int signal, int* info, int* context);
struct Action {
    Handler handler;
    unsigned rest[34];
};
int __sigaction(int signal, const struct Action* action, struct Action* old);

enum { SIGILL = 4, SIGTRAP = 5, SIGFPE = 8, SIGSEGV = 11, SI_KERNEL = 0x80, FPE_INTDIV = 1 };
enum { TRAP_DIVIDE = 0, TRAP_BREAKPOINT = 3, TRAP_OPCODE = 6, TRAP_PROTECTION = 13, TRAP_PAGE = 14, TRAP_X87 = 16 };
enum { INFO_CODE = 2, CONTEXT_TRAP = 17 };

static Handler handlers[SIGSEGV + 1];

static void AddTrapNumber(int signal, int* info, int* context) {
    const int code = info[INFO_CODE];
    if (signal == SIGILL) context[CONTEXT_TRAP] = TRAP_OPCODE;
    if (signal == SIGTRAP) context[CONTEXT_TRAP] = TRAP_BREAKPOINT;
    if (signal == SIGFPE) context[CONTEXT_TRAP] = code == FPE_INTDIV ? TRAP_DIVIDE : TRAP_X87;
    if (signal == SIGSEGV) context[CONTEXT_TRAP] = code == SI_KERNEL ? TRAP_PROTECTION : TRAP_PAGE;
    handlers[signal](signal, info, context);
}

int sigaction(int signal, const struct Action* action, struct Action* old) {
    const int isFault = signal == SIGILL || signal == SIGTRAP || signal == SIGFPE || signal == SIGSEGV;
    const int hasHandler = action && (unsigned)action->handler > 1;  // Not SIG_DFL or SIG_IGN.
    if (!isFault || !hasHandler) return __sigaction(signal, action, old);
    struct Action wrapped = *action;
    handlers[signal] = action->handler;
    wrapped.handler = AddTrapNumber;
    return __sigaction(signal, &wrapped, old);
}
