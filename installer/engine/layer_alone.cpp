// layer_alone.cpp -- the program each engine layer is linked into with nothing above it: it
// only has to link.
int main() { return 0; }
