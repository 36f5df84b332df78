#include "world/Player.h"

// Built at program start, before any device resources exist, so its radius is 1.0.
CPlayer TemplatePlayer;
