// Small glTF binary files for tests: a JSON document and a binary chunk packed into a GLB, and a
// ready model (a textured quad under a parent node, a skinned quad, an animation) whose document
// a test can bend into a hostile case before packing.
#pragma once

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"

namespace testsupport {

// Writes a 12-byte header, a JSON chunk and, only when `bin` holds bytes, a binary chunk. The
// lengths count the padding, so both parts are padded before any size is taken: a document `{}`
// with no binary is 2 bytes padded to 4, for a total of 12 + 8 + 4 = 24.
inline std::string PackGlb(const nlohmann::json& doc, std::string bin) {
    std::string json = doc.dump();
    // Chunks must end on a 4-byte boundary. JSON is filled with spaces, which a parser skips,
    // where zero bytes would spoil the text.
    while (json.size() % 4)
        json += ' ';
    while (bin.size() % 4)
        bin += '\0';
    // Appends the value in the host's byte order; GLB wants little-endian.
    auto u32 = [](std::string& out, std::uint32_t v) {
        out.append(reinterpret_cast<char*>(&v), 4);
    };
    std::string glb = "glTF";
    u32(glb, 2);
    u32(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    u32(glb, static_cast<std::uint32_t>(json.size()));
    // The chunk type spells JSON in ASCII, low byte first; the one further down spells BIN and a
    // zero byte.
    u32(glb, 0x4E4F534A);
    glb += json;
    if (!bin.empty()) {
        u32(glb, static_cast<std::uint32_t>(bin.size()));
        u32(glb, 0x004E4942);
        glb += bin;
    }
    return glb;
}

// The sample model's parts, so tests can change one and pack it.
struct TestModel {
    // Glb() does not bring the two in step: a test that alters `bin` also has to update byteLength
    // and the views here, unless it wants them to disagree.
    nlohmann::json doc;
    std::string bin;
    std::string Glb() const { return PackGlb(doc, bin); }
};

// Embeds `texture` as a PNG and makes it the first material's base colour texture.
inline void SetBaseTexture(TestModel& m, const engine::Texture& texture) {
    std::string png = *engine::ImageCodec::EncodePng(texture);
    while (m.bin.size() % 4)
        m.bin += '\0';
    std::size_t at = m.bin.size();
    m.bin += png;
    while (m.bin.size() % 4)
        m.bin += '\0';
    m.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", png.size()}});
    // The view just pushed is the last one, so its index is size - 1: 7 in the sample model, which
    // already has views 0 to 6. Images and textures are replaced whole; a second call leaves the
    // earlier PNG in `bin`, unused by them.
    m.doc["images"] = {
        {{"bufferView", m.doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}}};
    m.doc["textures"] = {{{"source", 0}}};
    m.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    m.doc["buffers"] = {{{"byteLength", m.bin.size()}}};
}

// Lays the arrays out in `bin` first, keeping their byte offsets, then writes a document in which
// accessor n reads view n. Inserting an array in the middle shifts the indices that the mesh, skin
// and animation use.
inline TestModel MakeTestModel(bool with_texture = true) {
    TestModel m;
    auto add_floats = [&](const std::vector<float>& v) {
        std::size_t at = m.bin.size();
        m.bin.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        return at;
    };
    // A quad: 4 positions, normals, UVs; two triangles.
    std::size_t pos = add_floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    std::size_t nrm = add_floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    std::size_t uv = add_floats({0, 1, 1, 1, 1, 0, 0, 0});
    std::vector<std::uint16_t> idx = {0, 1, 2, 0, 2, 3};
    std::size_t ind = m.bin.size();
    m.bin.append(reinterpret_cast<const char*>(idx.data()), idx.size() * 2);
    std::size_t times = add_floats({0, 1});
    std::size_t moves = add_floats({0, 0, 0, 2, 0, 0});
    std::size_t ibm = add_floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    using nlohmann::json;
    // The offsets come to 0, 48, 96, 128, 140, 148 and 172. A length is count x components x size,
    // so 4 VEC3 floats take 4 x 3 x 4 = 48 bytes.
    json views = json::array({
        {{"buffer", 0}, {"byteOffset", pos}, {"byteLength", 48}},
        {{"buffer", 0}, {"byteOffset", nrm}, {"byteLength", 48}},
        {{"buffer", 0}, {"byteOffset", uv}, {"byteLength", 32}},
        {{"buffer", 0}, {"byteOffset", ind}, {"byteLength", 12}},
        {{"buffer", 0}, {"byteOffset", times}, {"byteLength", 8}},
        {{"buffer", 0}, {"byteOffset", moves}, {"byteLength", 24}},
        {{"buffer", 0}, {"byteOffset", ibm}, {"byteLength", 64}},
    });
    // glTF requires min and max on positions and animation times, so these two pairs must follow
    // any change to the arrays.
    json accessors = json::array({
        {{"bufferView", 0},
         {"componentType", 5126},
         {"count", 4},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {1, 1, 0}}},
        {{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
        {{"bufferView", 2}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
        {{"bufferView", 3}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
        {{"bufferView", 4},
         {"componentType", 5126},
         {"count", 2},
         {"type", "SCALAR"},
         {"min", {0}},
         {"max", {1}}},
        {{"bufferView", 5}, {"componentType", 5126}, {"count", 2}, {"type", "VEC3"}},
        {{"bufferView", 6}, {"componentType", 5126}, {"count", 1}, {"type", "MAT4"}},
    });
    json material = {{"name", "Paint"},
                     {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 0.5, 0.25, 1.0}}}}};
    // The scene's roots are nodes 0 and 3: Body carries Lid, and Skin carries Bone, its one joint.
    // The animation moves Lid from x = 0 at 0 s to x = 2 at 1 s, so a linear sample at 0.5 s gives
    // x = 1.
    m.doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0, 3}}}}},
        {"nodes",
         {{{"name", "Body"}, {"mesh", 0}, {"translation", {1, 2, 3}}, {"children", {1}}},
          {{"name", "Lid"}, {"mesh", 0}, {"scale", {2, 2, 2}}},
          {{"name", "Bone"}},
          {{"name", "Skin"}, {"mesh", 0}, {"skin", 0}, {"children", {2}}}}},
        {"skins", {{{"joints", {2}}, {"inverseBindMatrices", 6}}}},
        {"meshes",
         {{{"name", "Quad"},
           {"primitives",
            {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
              {"indices", 3},
              {"material", 0}}}}}}},
        {"materials", {material}},
        {"animations",
         {{{"name", "Open"},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}},
           {"samplers", {{{"input", 4}, {"output", 5}, {"interpolation", "LINEAR"}}}}}}},
        {"bufferViews", views},
        {"accessors", accessors},
    };
    if (with_texture) {
        engine::Texture tex;
        tex.width = 2;
        tex.height = 2;
        tex.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        SetBaseTexture(m, tex);
    }
    while (m.bin.size() % 4)
        m.bin += '\0';
    // Without a texture this is the only place that sets the buffer, at 236 bytes.
    m.doc["buffers"] = {{{"byteLength", m.bin.size()}}};
    return m;
}

}  // namespace testsupport
