#pragma once
// The application object: runs the main dialog modally, and the process ends
// when the dialog does. Nothing is kept between runs.

namespace zn84 {

class CZN62App {
  public:
    // Sets the process up, reads the command line (zn84-duze --help),
    // creates the toolkit, runs the dialog to its end and returns the exit
    // status of the process: 0 after Exit, 1 without a display, 2 on bad
    // usage. --help and --version answer without a display.
    int InitInstance(int argc, char** argv);
};

extern CZN62App theApp;

}  // namespace zn84
