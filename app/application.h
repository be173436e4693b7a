#pragma once
// The application object: runs the main dialog modally, and the process ends
// when the dialog does. Nothing is kept between runs.

namespace zn84 {

class CZN62App {
public:
    // Creates the toolkit, runs the dialog to its end and returns the exit
    // status of the process.
    int InitInstance(int argc, char** argv);
};

extern CZN62App theApp;

}  // namespace zn84
