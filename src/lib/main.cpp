/*
 * Passes the arguments, program name included, on and returns the resulting status.
 */
#include "lib/run.h"

int main(int argc, char** argv) { return tillro::run(std::vector<std::string>(argv, argv + argc)); }
