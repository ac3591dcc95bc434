// Makes the rendering classes known to content: the components (Camera, Light, MeshFilter,
// MeshRenderer, LineRenderer, TrailRenderer, SpriteRenderer, ParticleSystem), the Material data
// asset, the built-in meshes and materials under "builtin/", and the image loaders (".png" and
// ".jpg" load as sprites of the whole image, ".tex.png" and ".tex.jpg" as textures).
#pragma once

namespace engine {
void RegisterRenderTypes();
}
