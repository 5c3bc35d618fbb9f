// The window layout is built in scene/window_layout.cpp.
