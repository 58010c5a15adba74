// A copy whose length is known only at run time into a buffer whose size the
// compiler sees: with fortified libc calls it goes through __memcpy_chk.
// The program itself has no such call (its buffers are all on the heap), so
// this is what shows that its compile carried the fortify flag.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char name[16] = {};
    if (argc > 1) {
        std::memcpy(name, argv[1], std::strlen(argv[1]));
    }
    std::puts(name);
    return 0;
}
