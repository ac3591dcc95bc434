// The renderer's shader programs (internal to engine/render): the lit mesh program, the shadow
// depth program, the unlit program of generated geometry and lines, the sky and the overlay. GLSL
// "#version 330 core" on desktop GL, "#version 300 es" on GLES. GL handles are plain integers here
// so that the GL headers stay in the .cpp files.
#pragma once

#include "engine/core/Result.h"

#include <string>

namespace engine::gl {

/// Every uniform any program uses; a program without one has location -1 (setting it does nothing).
enum Uniform : int {
    kViewProj,
    kCameraPos,
    kCameraForward,
    kTexture,
    kTextureST,
    kLit,
    kFlat,
    kAmbientSky,
    kAmbientEquator,
    kAmbientGround,
    kLightDir,
    kLightColor,
    kExtraCount,
    kExtraPos,
    kExtraColor,
    kShadows,
    kShadowMap,
    kShadowMatrix,
    kShadowStrength,
    kShadowTexel,
    kShadowSoft,
    kShadowNormalOffset,
    kShadowDepthBias,
    kFogMode,
    kFogColor,
    kFogParams,
    kSkyInvViewProj,
    kSkyZenith,
    kSkyHorizon,
    kSkyGround,
    kSkyExponent,
    kSkyTextured,
    kScreenSize,
    kUniformCount
};

struct Program {
    unsigned int id = 0;
    int location[kUniformCount];
};

/// Attribute locations shared by every program.
enum Attribute : unsigned int {
    kPosition = 0,
    kNormal = 1,
    kUV = 2,
    kColor = 3,
    kInstanceModel = 4, ///< four columns: 4, 5, 6, 7
    kInstanceColor = 8,
};

struct Programs {
    Program lit;
    Program depth;
    Program unlit;
    Program sky;
    Program overlay;
};

/// Compiles and links every program; fails with the compiler's message.
Status BuildPrograms(bool gles, Programs& out);
void DestroyPrograms(Programs& programs);

} // namespace engine::gl
