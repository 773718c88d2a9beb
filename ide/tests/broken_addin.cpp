// A library that looks like an add-in but lacks the entry point that creates its objects.
extern "C" __attribute__((visibility("default"))) int DllCanUnloadNow() {
    return 0;
}
