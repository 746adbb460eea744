#include "scene/particles/particle_engine.h"

int32_t NumActiveParticles = 0;
