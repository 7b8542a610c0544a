#pragma once

// The message pump as long operations see it. Until a window system has
// installed its platform pump, there are no messages and nothing is handled.
using tmessagepump = bool (*)();

void setmessagepump(tmessagepump pump);

// Dispatches waiting platform messages for a short slice; answers whether
// any message was handled.
bool pumpmessages();
