// The graphics layer's global objects, built in this order at static initialisation and destroyed
// in the reverse order at process exit.
#include "graphics/Billboard.h"
#include "graphics/TextureManager.h"

CTextureManager TextureManager;
CBillboard Billboard;
