// Built-in meshes: a unit quad for flat screens and a sphere seen from inside for panoramic
// pictures. Front faces wind clockwise seen from the side they face, like the interaction
// marker; texture v runs down the picture (v = 0 is the first row of a Texture), as the window
// samples textures and the sky.
#pragma once

#include <memory>

#include "engine/render/mesh.h"

namespace engine {

// A 1 x 1 square in the xy plane centred on the origin, facing -z (towards a camera in front of
// an object that looks along +z), with u running left to right as that camera sees it.
std::shared_ptr<const Mesh> QuadMesh();

// A UV sphere of `radius` with its triangles facing the centre and an equirectangular mapping
// like the sky's: forward (+z) shows the middle of the picture, up its first row. `slices` and
// `stacks` are clamped to at least 3 and 2.
std::shared_ptr<const Mesh> InsideSphereMesh(float radius, int slices = 48, int stacks = 24);

}  // namespace engine
