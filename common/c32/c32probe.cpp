// A module that exists only beside the test program, for the module-loading tests.
extern "C" int C32ProbeAnswer()
{
    return 42;
}
