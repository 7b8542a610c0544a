#pragma once

// Gives the window systems of this process the windows they open for
// themselves (twindowhooks): the status window of a task, the splash and
// About panel, the options window, the question before restoring the
// defaults and the built-in help. Making a program object with a window
// does it; whatever makes a window system by itself calls it first. Calling
// it again changes nothing.
void installwindows();
