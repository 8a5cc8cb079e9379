// A library that the loading test puts where the program must not look for
// one (the current folder, a folder on PATH) and where it must (beside it).
extern "C" __declspec(dllexport) int lumistrip_planted() { return 4242; }
