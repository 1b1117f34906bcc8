// kattool64 / kattool32: writes the twelve KAT result files from the four
// templates in the current directory. Arguments are ignored.
#include "driver/kat_generators.h"

int main() {
    return kat::runKatGenerators();
}
