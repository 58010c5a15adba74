#pragma once

#include <string>

namespace grayside {

// The program's terms with the toolkit at start, all in one place. The
// toolkit's application object is made between the two calls.

// Before it is made: the environment the toolkit reads when it starts, and a
// message handler that holds the toolkit's start-up messages back. When the
// toolkit then cannot reach a display, or cannot start a thread it needs, or
// too few file descriptors are left, the program says so in one line
// beginning with `title` and exits with 1.
void PrepareToolkitStart(const std::string& title);

// Once it is made, before any form: the threads the toolkit keeps are started
// now, while a failure to start them still ends the program in one line.
// Then the messages held back are passed on.
void FinishToolkitStart();

}  // namespace grayside
