// The run stops a device's worker where it stands: killed in the middle of a session, or switched
// off for the other device while its driver fetches a package the push link announced. The
// coroutines it left waiting for a transfer are never resumed nor destroyed, as nothing of a killed
// device runs again, so their frames are unreachable when the run ends, by design. Under the
// sanitizers this run looks for memory errors and undefined behaviour; leaks of the same sessions
// are checked by the session tests, which end every session they start.
extern "C" const char *__asan_default_options();

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
