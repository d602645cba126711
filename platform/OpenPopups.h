#pragma once

// A list open over a screen (a box's drop-down): Esc then belongs to it and
// only closes it, so a screen's key hook leaves that Esc alone and acts on
// the next one.
bool listOpen();
