/*
 * Entry point: the application object's exit status becomes the process's.
 */
#include "app/application.h"

int main(int argc, char** argv) { return zn84::theApp.InitInstance(argc, argv); }
