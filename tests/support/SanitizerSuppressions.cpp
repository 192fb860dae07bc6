// What the sanitizers are told to leave alone, for every test and fuzz target
// of a sanitizer build (and only there). One definition for the whole
// program: the sanitizers read the first they find.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVALEN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVALEN_SANITIZED 1
#endif
#endif

#if defined(MORVALEN_SANITIZED)
// Fontconfig, pango and glib keep their caches until the process ends, by
// design. The HEVC encoder (which tests use to make HEIF files) and the AV1
// decoder under libheif keep a few bytes for good.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n"
           "leak:libx265.so\n"
           "leak:libdav1d.so\n";
}

// Pango sets fontconfig up on a thread of its own and shares its caches with
// the callers' threads under locks that ThreadSanitizer cannot see (the
// libraries are not instrumented).
extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libharfbuzz.so\n";
}
#endif
