/*
 * Entry point: passes the arguments to corvanemain and returns its exit status.
 */
#include "corvane/corvane1.h"

int main(int argc, char** argv) { return corvanemain(argc, argv); }
