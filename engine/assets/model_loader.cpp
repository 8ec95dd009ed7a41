// The GLB container, accessors and image views are checked before tinygltf or the builder read
// them; points and rotations are mirrored on X from glTF's right-handed space.
#include "engine/assets/model_loader.h"

#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <glm/gtx/matrix_decompose.hpp>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/image/image_codec.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_rows.h"

namespace engine {

namespace {

// What one file gives, shared by every copy of its template.
struct ModelNode {
    // Also becomes a segment of the animation target paths, so it has to be the same name that
    // Build gives the object.
    std::string name;
    Vector3 position{0, 0, 0};
    // The constructor takes w first, so this is the identity rotation. A node that states no
    // rotation keeps it.
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    // Index into ModelData::meshes, or -1 for a node that draws nothing. The skin index below
    // works the same way for ModelData::skins, and Build looks at it only when there is a mesh.
    int mesh = -1;
    int skin = -1;
    int parent = -1;  // -1: a child of the template root
};

// One glTF mesh with its primitives joined into a single vertex and index list. Entry i of the
// materials belongs to submesh i, so the two lists must grow together.
struct ModelMesh {
    std::shared_ptr<const Mesh> mesh;
    std::vector<std::shared_ptr<const Material>> materials;
};

// Holds no reference to the tinygltf model, which is gone once loading ends. Meshes, materials and
// clips are shared pointers to const, so objects built from the same data share them instead of
// copying.
struct ModelData {
    std::string name;
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<ModelMesh> meshes;
    // One list per glTF skin, in file order, so that a node's skin index can be used here
    // unchanged. A joint of -1 stands for a node outside the scene.
    std::vector<std::vector<int>> skins;  // joints, as indices into nodes
    std::shared_ptr<const std::vector<AnimationClip>> clips;
};

// Carries the reason a model is turned down from any depth of the reading code up to LoadGlb,
// which turns it into the error text and a null result.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Being noreturn lets value-returning functions such as ReadComponent end a switch branch with a
// call to this, without a dummy return after it.
[[noreturn]] void Refuse(const std::string& why) {
    throw Refused(why);
}

// The glTF files are right-handed; the engine is left-handed. Mirroring X converts points,
// directions and rotations; triangle winding flips with it.
Vector3 ConvertPoint(float x, float y, float z) {
    // Only X changes sign: (1, 2, 3) becomes (-1, 2, 3). Normals pass through here as well, since
    // a mirror treats directions as it does points.
    return {-x, y, z};
}
// Takes glTF's x, y, z, w order, while the Quaternion constructor wants w first. Under an X mirror
// a turn about X stays as it is and turns about Y and Z reverse: a quarter turn about Y, (0,
// 0.7071, 0, 0.7071), comes out with y = -0.7071. The result is normalized because file values may
// be slightly off unit length.
Quaternion ConvertRotation(float x, float y, float z, float w) {
    return glm::normalize(Quaternion(w, x, -y, -z));
}

// The GLB container is checked here before tinygltf sees it: lengths, chunk order and types.
void CheckGlbContainer(std::string_view bytes, std::size_t max_depth) {
    // Copies the four bytes because the view may start at any address, where a direct 32-bit read
    // could be misaligned. It does no bounds check, so each use depends on an earlier size test.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Twenty bytes cover the 12-byte file header and the 8-byte header of the first chunk, so the
    // fixed offsets 4, 8, 12 and 16 can be read after this test.
    if (bytes.size() < 20 || bytes.substr(0, 4) != "glTF")
        Refuse("not a glTF binary file");
    if (u32(4) != 2)
        Refuse("glTF binary version " + std::to_string(u32(4)) + " is not supported");
    // Only a declared length beyond the data is refused. Extra bytes after the declared end are
    // tolerated, and the chunk checks below work with the declared length.
    if (u32(8) > bytes.size())
        Refuse("the file is shorter than its header says");
    std::size_t total = u32(8);
    std::size_t json_length = u32(12);
    if (u32(16) != 0x4E4F534A || json_length > total - 20)
        Refuse("the JSON chunk is missing or longer than the file");
    std::size_t at = 20 + json_length;
    // The binary chunk is optional, so a file that ends after the JSON chunk passes. With a JSON
    // length of 100, the next chunk header starts at byte 120 and its data at byte 128.
    if (at + 8 <= total) {
        std::size_t bin_length = u32(at);
        if (u32(at + 4) != 0x004E4942 || bin_length > total - at - 8)
            Refuse("the binary chunk is malformed");
    }
    // Nesting is bounded, so no reader below recurses deeply.
    std::string_view json = bytes.substr(20, json_length);
    // Counts open objects and arrays: "[[1]]" reaches depth 2, so it passes with a limit of 2 and
    // is refused with a limit of 1. This is a plain character scan, so the bound holds before any
    // recursive parser runs.
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string. Otherwise
            // brackets in the rest of that string would be counted as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > max_depth)
                Refuse("the JSON chunk nests too deeply");
        } else if ((c == '}' || c == ']') && depth > 0) {
            // A closing bracket with nothing open is ignored, because the unsigned depth would
            // wrap. Whether brackets match is left to the JSON parser.
            --depth;
        }
    }
}

// tinygltf hands an image's buffer view to the image callback without checking it against its
// buffer, so those ranges are checked here first, on the declared buffer lengths (tinygltf makes
// each buffer exactly that long or refuses it).
void CheckImageViews(std::string_view json_text) {
    // The last argument turns parse exceptions off, so bad text gives a discarded value, which the
    // next test catches.
    nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("images"))
        return;  // tinygltf reports a malformed document itself
    // A missing key counts as 0, which is what glTF means by an absent byteOffset. A key that is
    // present but negative, fractional or not a number is refused, so the range checks below work
    // on unsigned values alone.
    auto number = [](const nlohmann::json& object, const char* key) -> std::uint64_t {
        if (!object.is_object() || !object.contains(key))
            return 0;
        const nlohmann::json& v = object[key];
        if (!v.is_number_unsigned())
            Refuse(std::string("\"") + key + "\" must be a non-negative integer");
        return v.get<std::uint64_t>();
    };
    const nlohmann::json& images = doc["images"];
    if (!images.is_array())
        return;
    for (const auto& image : images) {
        // An image given by URI has no buffer view and thus no range to check here.
        if (!image.is_object() || !image.contains("bufferView"))
            continue;
        // A missing array turns into a JSON null, which the is_array tests below refuse, so the
        // lookups by index happen only on real arrays.
        const nlohmann::json& views = doc.contains("bufferViews") ? doc["bufferViews"] : nullptr;
        const nlohmann::json& buffers = doc.contains("buffers") ? doc["buffers"] : nullptr;
        std::uint64_t v = number(image, "bufferView");
        if (!views.is_array() || v >= views.size())
            Refuse("an image's buffer view does not exist");
        const nlohmann::json& view = views[v];
        std::uint64_t b = number(view, "buffer");
        if (!buffers.is_array() || b >= buffers.size())
            Refuse("an image's buffer does not exist");
        std::uint64_t offset = number(view, "byteOffset"), length = number(view, "byteLength");
        std::uint64_t size = number(buffers[b], "byteLength");
        // Written as a subtraction because offset + length could wrap in 64 bits. With a size of
        // 100, an offset of 90 and a length of 20, the test compares 20 with the 10 bytes left and
        // refuses.
        if (offset > size || length > size - offset)
            Refuse("an image's buffer view is outside its buffer");
    }
}

// These four callbacks replace tinygltf's file access, so a model has to carry its data within its
// own bytes. Lookups find nothing, and reads and writes fail.
bool NoFileExists(const std::string&, void*) {
    return false;
}
std::string SamePath(const std::string& path, void*) {
    return path;
}
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // Appends to tinygltf's error text, which LoadGlb uses as the reason when loading fails.
    if (err)
        *err += "external file \"" + path + "\" is not read";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Images are kept as encoded bytes; only those a material uses are decoded, within a budget.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // The bytes are copied because the pointer belongs to tinygltf's buffers. LoadTexture later
    // hands this copy to the image decoder and takes the real width and height from the result.
    image->image.assign(bytes, bytes + size);
    image->width = -1;
    return true;
}

// Where an accessor's elements lie and how to step through them. The data is borrowed from the
// tinygltf model, or from a static block of zeros, so a view must not outlive the model.
// ReadComponent and ReadIndex trust its fields, so views should come from ViewAccessor.
struct AccessorView {
    const unsigned char* data = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Checks an accessor against its buffer view and buffer and returns where its elements are.
AccessorView ViewAccessor(const tinygltf::Model& model, int index, std::size_t max_count) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        Refuse("accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& acc = model.accessors[index];
    if (acc.sparse.isSparse)
        Refuse("sparse accessors are not supported");
    AccessorView view;
    view.componentType = acc.componentType;
    view.normalized = acc.normalized;
    int component_size = tinygltf::GetComponentSizeInBytes(acc.componentType);
    view.components = tinygltf::GetNumComponentsInType(acc.type);
    if (component_size <= 0 || view.components <= 0)
        Refuse("accessor " + std::to_string(index) + " has an unknown type");
    // Callers pass what is left of their budget, so an oversized count is refused before they grow
    // any list by it. This also limits accessors without a buffer view, whose count no buffer size
    // would hold back.
    if (acc.count > max_count)
        Refuse("accessor " + std::to_string(index) + " is larger than allowed");
    view.count = acc.count;
    if (acc.bufferView < 0) {
        // No buffer view: every element is zero.
        static const unsigned char kZeros[64] = {};
        view.data = kZeros;
        // A stride of 0 makes every element read the same zero bytes, so the small block serves
        // any count.
        view.stride = 0;
        return view;
    }
    if (static_cast<std::size_t>(acc.bufferView) >= model.bufferViews.size())
        Refuse("accessor " + std::to_string(index) + " has no buffer view");
    const tinygltf::BufferView& bv = model.bufferViews[acc.bufferView];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size())
        Refuse("buffer view " + std::to_string(acc.bufferView) + " has no buffer");
    const std::vector<unsigned char>& buffer = model.buffers[bv.buffer].data;
    std::uint64_t element = std::uint64_t(component_size) * view.components;
    // A byteStride of 0 means tightly packed: three floats then give a stride of 12. An explicit
    // stride may be larger, for interleaved data, but not smaller than one element.
    view.stride = bv.byteStride ? bv.byteStride : element;
    if (view.stride < element || view.stride > 4096)
        Refuse("accessor " + std::to_string(index) + " has a bad stride");
    std::uint64_t view_end = std::uint64_t(bv.byteOffset) + bv.byteLength;
    if (view_end > buffer.size())
        Refuse("buffer view " + std::to_string(acc.bufferView) + " is outside its buffer");
    // The last element needs only its own bytes, not a full stride. Three elements of 12 bytes at
    // stride 16 and offset 0 need 16 * 2 + 12 = 44 bytes, not 48. An empty accessor skips the
    // test, since count - 1 would wrap.
    if (view.count > 0) {
        std::uint64_t needed =
            std::uint64_t(acc.byteOffset) + std::uint64_t(view.stride) * (view.count - 1) + element;
        if (needed > bv.byteLength)
            Refuse("accessor " + std::to_string(index) + " is outside its buffer view");
    }
    view.data = buffer.data() + bv.byteOffset + acc.byteOffset;
    return view;
}

// Reads one component as a float, whatever type the file stores. The caller must keep the element
// below the view's count and the component below its component number, as neither is checked here.
float ReadComponent(const AccessorView& v, std::size_t element, int component) {
    const unsigned char* p = v.data + element * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + component * 4, 4);
            // NaN and infinities become 0, so they cannot spread into positions, rotations or key
            // times.
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            float f = p[component];
            return v.normalized ? f / 255.0f : f;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            float f = static_cast<signed char>(p[component]);
            // A signed byte reaches -128, and -128 / 127 is about -1.008, so the result is clamped
            // to keep normalized values within -1 to 1. The 16-bit case does the same for -32768.
            return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p + component * 2, 2);
            return v.normalized ? s / 65535.0f : s;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t s;
            std::memcpy(&s, p + component * 2, 2);
            return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t u;
            std::memcpy(&u, p + component * 4, 4);
            // Floats hold whole numbers exactly only up to 16777216, so larger values are rounded.
            // Vertex indices go through ReadIndex instead, which keeps all 32 bits.
            return static_cast<float>(u);
        }
        default:
            Refuse("unsupported accessor component type");
    }
}

// Returns the index exactly as stored, so comparing it with the vertex count is up to the caller.
// Signed and float types are refused rather than converted.
std::uint32_t ReadIndex(const AccessorView& v, std::size_t element) {
    const unsigned char* p = v.data + element * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            return u;
        }
        default:
            Refuse("indices must be unsigned integers");
    }
}

// Turns one parsed glTF model into ModelData. The budget counters and the material list build up
// across the whole model and are not reset, so a Reader serves a single Read. It keeps references
// to the model and the limits, and both must outlive it.
class Reader {
public:
    Reader(const tinygltf::Model& model, const ModelLimits& limits)
        : model_(model), limits_(limits) {}

    // The order matters: meshes look up materials by index, nodes check their mesh index against
    // the finished mesh list, and skins and animations need the node slots that ReadNodes assigns.
    std::shared_ptr<ModelData> Read(const std::string& name) {
        auto data = std::make_shared<ModelData>();
        data->name = name;
        ReadMaterials();
        // Each glTF mesh adds one entry, even one with nothing drawable, so glTF mesh indices stay
        // valid for this list.
        for (std::size_t i = 0; i < model_.meshes.size(); ++i)
            data->meshes.push_back(ReadMesh(static_cast<int>(i)));
        ReadNodes(*data);
        ReadSkins(*data);
        ReadAnimations(*data);
        return data;
    }

private:
    void ReadMaterials() {
        for (const auto& m : model_.materials) {
            auto material = std::make_shared<Material>();
            material->name = m.name;
            const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
            // Without exactly four factors the material keeps the colour that Material starts
            // with.
            if (factor.size() == 4) {
                material->color = {static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                                   static_cast<float>(factor[2]), static_cast<float>(factor[3])};
            }
            material->mainTexture = LoadTexture(m.pbrMetallicRoughness.baseColorTexture.index);
            // Added for every glTF material in file order, because primitives refer to materials
            // by position.
            materials_.push_back(std::move(material));
        }
    }

    // Null means the material has no texture or the texture names no image, and neither is an
    // error. A wrong index or an image that does not decode refuses the whole model.
    std::shared_ptr<const engine::Texture> LoadTexture(int texture_index) {
        if (texture_index < 0)
            return nullptr;
        if (static_cast<std::size_t>(texture_index) >= model_.textures.size())
            Refuse("texture " + std::to_string(texture_index) + " does not exist");
        int source = model_.textures[texture_index].source;
        if (source < 0)
            return nullptr;
        if (static_cast<std::size_t>(source) >= model_.images.size())
            Refuse("image " + std::to_string(source) + " does not exist");
        // Cached by image rather than by texture, so two textures that share an image decode it
        // once, share the result and count once towards the pixel budget.
        auto cached = textures_.find(source);
        if (cached != textures_.end())
            return cached->second;
        const tinygltf::Image& image = model_.images[source];
        std::string_view encoded(reinterpret_cast<const char*>(image.image.data()),
                                 image.image.size());
        std::string why;
        std::optional<engine::Texture> decoded = ImageCodec::Decode(encoded, &why);
        if (!decoded)
            Refuse("image " + std::to_string(source) + " does not decode: " + why);
        // Widened to 64 bits before multiplying: 65536 by 65536 is 4294967296, which would wrap to
        // 0 in 32 bits. The sum covers all the textures of the model, not just this one.
        pixels_ += std::uint64_t(decoded->width) * decoded->height;
        if (pixels_ > limits_.maxTexturePixels)
            Refuse("the textures are larger than allowed");
        auto texture = std::make_shared<const engine::Texture>(std::move(*decoded));
        textures_[source] = texture;
        return texture;
    }

    // Joins the triangle primitives of a glTF mesh into one Mesh with a submesh for each.
    // Primitives of other modes or without positions are skipped and add neither a submesh nor a
    // material.
    ModelMesh ReadMesh(int index) {
        const tinygltf::Mesh& gm = model_.meshes[index];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = gm.name;
        ModelMesh out;
        for (const auto& prim : gm.primitives) {
            // Points and lines have no surface to draw or hit.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
                continue;
            auto pos_it = prim.attributes.find("POSITION");
            if (pos_it == prim.attributes.end())
                continue;
            AccessorView pos =
                ViewAccessor(model_, pos_it->second, Remaining(vertices_, limits_.maxVertices));
            if (pos.components != 3)
                Refuse("positions must be three-component vectors");
            // The file counts indices from the start of each primitive, while the joined list goes
            // on from the previous one. With 100 vertices already present, index 2 of this
            // primitive becomes 102.
            std::size_t base = mesh->positions.size();
            vertices_ += pos.count;
            for (std::size_t i = 0; i < pos.count; ++i) {
                mesh->positions.push_back(ConvertPoint(
                    ReadComponent(pos, i, 0), ReadComponent(pos, i, 1), ReadComponent(pos, i, 2)));
            }
            ReadNormals(prim, pos.count, *mesh);
            ReadUvs(prim, pos.count, *mesh);
            SubMesh sub;
            sub.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
            if (prim.indices >= 0) {
                AccessorView idx =
                    ViewAccessor(model_, prim.indices, Remaining(indices_, limits_.maxIndices));
                if (idx.components != 1)
                    Refuse("indices must be a scalar list");
                // Charged with the full count, including indices that an incomplete last triangle
                // leaves unused.
                indices_ += idx.count;
                // An incomplete last triangle is dropped, as a renderer would.
                for (std::size_t i = 0; i + 2 < idx.count; i += 3) {
                    // A list of 7 indices gives triangles at 0 and 3, and index 6 is dropped
                    // because 6 + 2 is not below 7.
                    std::uint32_t a = ReadIndex(idx, i), b = ReadIndex(idx, i + 1),
                                  c = ReadIndex(idx, i + 2);
                    // Compared with this primitive's own vertex count, before the base is added. A
                    // test against the joined list would let an index reach another primitive's
                    // vertices.
                    if (a >= pos.count || b >= pos.count || c >= pos.count)
                        Refuse("an index is outside its vertex list");
                    // Winding flips with the mirrored axis.
                    mesh->indices.insert(
                        mesh->indices.end(),
                        {static_cast<std::uint32_t>(base + a), static_cast<std::uint32_t>(base + c),
                         static_cast<std::uint32_t>(base + b)});
                }
            } else {
                // Without an index list each run of three vertices forms a triangle, and the
                // indices made up for it count against the same budget as stored ones.
                if (pos.count > Remaining(indices_, limits_.maxIndices))
                    Refuse("the model has more indices than allowed");
                indices_ += pos.count;
                for (std::size_t i = 0; i + 2 < pos.count; i += 3) {
                    auto b = static_cast<std::uint32_t>(base + i);
                    mesh->indices.insert(mesh->indices.end(), {b, b + 2, b + 1});
                }
            }
            // Taken from how far the list really grew, so dropped leftovers are not counted.
            sub.indexCount = static_cast<std::uint32_t>(mesh->indices.size()) - sub.firstIndex;
            mesh->subMeshes.push_back(sub);
            if (prim.material >= 0 && static_cast<std::size_t>(prim.material) >= materials_.size())
                Refuse("material " + std::to_string(prim.material) + " does not exist");
            // Pushed once for each submesh, right after it, which keeps the two lists in step. A
            // primitive without a material gets the shared default, so no slot is left null.
            out.materials.push_back(prim.material >= 0 ? materials_[prim.material]
                                                       : DefaultMaterial());
        }
        // Normals and UVs are all or nothing across primitives.
        if (mesh->normals.size() != mesh->positions.size())
            mesh->normals.clear();
        if (mesh->uvs.size() != mesh->positions.size())
            mesh->uvs.clear();
        out.mesh = std::move(mesh);
        return out;
    }

    void ReadNormals(const tinygltf::Primitive& prim, std::size_t count, Mesh& mesh) {
        auto it = prim.attributes.find("NORMAL");
        if (it == prim.attributes.end())
            return;
        // The position count is passed as the limit, so a longer list is refused there and a
        // shorter one by the next test.
        AccessorView n = ViewAccessor(model_, it->second, count);
        if (n.components != 3 || n.count != count)
            Refuse("normals must match the positions");
        // Positions of this primitive are already in the mesh, so the size minus count is where
        // its normals must start. With 10 positions of which 4 are new, the list is brought to 6
        // and then grows to 10. Entry i thus stays with position i even if an earlier primitive
        // had no normals.
        mesh.normals.resize(mesh.positions.size() - count);
        for (std::size_t i = 0; i < count; ++i) {
            mesh.normals.push_back(ConvertPoint(ReadComponent(n, i, 0), ReadComponent(n, i, 1),
                                                ReadComponent(n, i, 2)));
        }
    }

    void ReadUvs(const tinygltf::Primitive& prim, std::size_t count, Mesh& mesh) {
        auto it = prim.attributes.find("TEXCOORD_0");
        if (it == prim.attributes.end())
            return;
        AccessorView t = ViewAccessor(model_, it->second, count);
        if (t.components != 2 || t.count != count)
            Refuse("texture coordinates must match the positions");
        // Lines the coordinates up with the positions in the same way as the normals.
        mesh.uvs.resize(mesh.positions.size() - count);
        for (std::size_t i = 0; i < count; ++i)
            mesh.uvs.push_back(FromGltfUv(ReadComponent(t, i, 0), ReadComponent(t, i, 1)));
    }

    // Created on first need and then shared by all primitives of this model that name no material.
    std::shared_ptr<const Material> DefaultMaterial() {
        if (!default_material_) {
            auto m = std::make_shared<Material>();
            m->name = "Default";
            default_material_ = m;
        }
        return default_material_;
    }

    // Stops at 0 instead of wrapping: 7 used of 10 leaves 3, while 12 of 10 leaves 0. With 0 left,
    // ViewAccessor still accepts an empty accessor but refuses any other.
    static std::size_t Remaining(std::size_t used, std::size_t cap) {
        return used >= cap ? 0 : cap - used;
    }

    // Flattens the node tree into data.nodes and records in node_slot_ where each glTF node went.
    // Nodes that the chosen scene does not reach are left out.
    void ReadNodes(ModelData& data) {
        const auto& nodes = model_.nodes;
        if (nodes.size() > limits_.maxNodes)
            Refuse("the model has more nodes than allowed");
        std::vector<int> roots;
        // Falls back to the first scene when the file names no default.
        int scene = model_.defaultScene >= 0 ? model_.defaultScene : 0;
        if (static_cast<std::size_t>(scene) < model_.scenes.size()) {
            roots = model_.scenes[scene].nodes;
        } else {
            // With no usable scene, the roots are the nodes that no other node lists as a child.
            // Bad child indices are passed over here and refused in the walk below if it reaches
            // them.
            std::vector<bool> is_child(nodes.size());
            for (const auto& n : nodes) {
                for (int c : n.children) {
                    if (c >= 0 && static_cast<std::size_t>(c) < nodes.size())
                        is_child[c] = true;
                }
            }
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if (!is_child[i])
                    roots.push_back(static_cast<int>(i));
            }
        }
        // A slot of -1 means not visited. During the walk it exposes a node reached twice, and
        // afterwards it marks the nodes outside the scene.
        node_slot_.assign(nodes.size(), -1);
        // Walk with an explicit stack: each node once, so cycles and shared children are refused.
        struct Pending {
            int index;
            int parent;  // slot
            std::size_t depth;
        };
        std::vector<Pending> stack;
        // Pushed in reverse so that they are popped in file order: roots 3 and 5 go on as 5, 3 and
        // come off as 3, 5. Children are pushed the same way.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            stack.push_back({*it, -1, 1});
        while (!stack.empty()) {
            auto [index, parent, depth] = stack.back();
            stack.pop_back();
            // Roots count as depth 1, so the limit is the number of levels allowed.
            if (depth > limits_.maxNodeDepth)
                Refuse("the node tree is deeper than " + std::to_string(limits_.maxNodeDepth) +
                       " levels");
            if (index < 0 || static_cast<std::size_t>(index) >= nodes.size())
                Refuse("node " + std::to_string(index) + " does not exist");
            if (node_slot_[index] >= 0)
                Refuse("the node hierarchy is not a tree");
            const tinygltf::Node& gn = nodes[index];
            ModelNode node;
            node.name = gn.name.empty() ? "Node" + std::to_string(index) : gn.name;
            node.parent = parent;
            ReadTransform(gn, node);
            if (gn.mesh >= 0) {
                if (static_cast<std::size_t>(gn.mesh) >= data.meshes.size())
                    Refuse("mesh " + std::to_string(gn.mesh) + " does not exist");
                node.mesh = gn.mesh;
            }
            if (gn.skin >= 0) {
                // Checked against the glTF list because data.skins is still empty here. ReadSkins
                // later adds one entry per skin in the same order, which makes the index valid.
                if (static_cast<std::size_t>(gn.skin) >= model_.skins.size())
                    Refuse("skin " + std::to_string(gn.skin) + " does not exist");
                node.skin = gn.skin;
            }
            // A node gets its slot before its children are pushed, so a parent's slot is always
            // lower than its child's. Build depends on this when it looks up parent objects.
            int slot = static_cast<int>(data.nodes.size());
            node_slot_[index] = slot;
            data.nodes.push_back(std::move(node));
            for (auto c = gn.children.rbegin(); c != gn.children.rend(); ++c)
                stack.push_back({*c, slot, depth + 1});
        }
    }

    static void ReadTransform(const tinygltf::Node& gn, ModelNode& node) {
        // A full matrix takes precedence, and the separate translation, rotation and scale are
        // then not read.
        if (gn.matrix.size() == 16) {
            glm::mat4 m(1.0f);
            // Both glTF and glm store matrices by column, so value 12 lands in m[3][0], the X
            // translation.
            for (int i = 0; i < 16; ++i)
                m[i / 4][i % 4] = static_cast<float>(gn.matrix[i]);
            glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
            // Mirroring on both sides restates the transform in the mirrored space. A translation
            // of (5, 2, 0) becomes (-5, 2, 0), while a scale of 2 along X stays 2, where a mirror
            // on one side would make it negative.
            m = mirror * m * mirror;
            glm::vec3 skew;
            glm::vec4 perspective;
            // Nodes store only position, rotation and scale, so any skew or perspective in the
            // matrix is dropped.
            if (!glm::decompose(m, node.scale, node.rotation, node.position, skew, perspective))
                Refuse("a node matrix cannot be decomposed");
            node.rotation = glm::normalize(node.rotation);
            return;
        }
        // Each part is optional, and a missing one keeps the ModelNode default: no offset, no
        // turn, a scale of 1.
        if (gn.translation.size() == 3) {
            node.position = ConvertPoint(static_cast<float>(gn.translation[0]),
                                         static_cast<float>(gn.translation[1]),
                                         static_cast<float>(gn.translation[2]));
        }
        if (gn.rotation.size() == 4) {
            node.rotation = ConvertRotation(
                static_cast<float>(gn.rotation[0]), static_cast<float>(gn.rotation[1]),
                static_cast<float>(gn.rotation[2]), static_cast<float>(gn.rotation[3]));
        }
        // Scale is copied without a sign change because stretching along X is the same on either
        // side of the mirror.
        if (gn.scale.size() == 3) {
            node.scale = {static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]),
                          static_cast<float>(gn.scale[2])};
        }
    }

    // Needs the slots from ReadNodes to turn glTF joint numbers into positions in data.nodes. The
    // joint order is kept.
    void ReadSkins(ModelData& data) {
        for (const auto& skin : model_.skins) {
            std::vector<int> joints;
            for (int j : skin.joints) {
                if (j < 0 || static_cast<std::size_t>(j) >= node_slot_.size())
                    Refuse("a skin joint does not exist");
                joints.push_back(node_slot_[j]);  // -1 when the joint is outside the scene
            }
            data.skins.push_back(std::move(joints));
        }
    }

    void ReadAnimations(ModelData& data) {
        // Leaves the clips pointer null, which tells Build not to add an Animator.
        if (model_.animations.empty())
            return;
        auto clips = std::make_shared<std::vector<AnimationClip>>();
        for (std::size_t a = 0; a < model_.animations.size(); ++a) {
            const tinygltf::Animation& ga = model_.animations[a];
            AnimationClip clip;
            clip.name = ga.name.empty() ? "Animation" + std::to_string(a) : ga.name;
            for (const auto& gc : ga.channels)
                ReadChannel(data, ga, gc, clip);
            clips->push_back(std::move(clip));
        }
        data.clips = std::move(clips);
    }

    // Adds one animated property of one node to the clip. Channels for other properties or for
    // nodes outside the scene are left out without an error, before their sampler is looked at.
    void ReadChannel(const ModelData& data, const tinygltf::Animation& ga,
                     const tinygltf::AnimationChannel& gc, AnimationClip& clip) {
        AnimationChannel channel;
        if (gc.target_path == "translation")
            channel.property = AnimationChannel::Property::Position;
        else if (gc.target_path == "rotation")
            channel.property = AnimationChannel::Property::Rotation;
        else if (gc.target_path == "scale")
            channel.property = AnimationChannel::Property::Scale;
        else
            return;  // morph weights are not animated
        if (gc.target_node < 0 || static_cast<std::size_t>(gc.target_node) >= node_slot_.size())
            Refuse("an animation targets a node that does not exist");
        int slot = node_slot_[gc.target_node];
        if (slot < 0)
            return;  // a node outside the scene
        channel.targetPath = PathOf(data, slot);
        if (gc.sampler < 0 || static_cast<std::size_t>(gc.sampler) >= ga.samplers.size())
            Refuse("an animation channel has no sampler");
        const tinygltf::AnimationSampler& s = ga.samplers[gc.sampler];
        // A cubic spline sampler stores an incoming tangent, a value and an outgoing tangent for
        // each key. Only the value is kept, and the clip then moves between the values linearly.
        bool cubic = s.interpolation == "CUBICSPLINE";
        channel.interpolation = s.interpolation == "STEP" ? AnimationChannel::Interpolation::Step
                                                          : AnimationChannel::Interpolation::Linear;
        std::size_t budget =
            limits_.maxKeyframes > keyframes_ ? limits_.maxKeyframes - keyframes_ : 0;
        AccessorView in = ViewAccessor(model_, s.input, budget);
        // Three times the budget, because a cubic sampler has three outputs per key. The exact
        // ratio is tested next: 5 keys need 5 outputs, or 15 when cubic.
        AccessorView out = ViewAccessor(model_, s.output, budget * 3);
        int want = channel.property == AnimationChannel::Property::Rotation ? 4 : 3;
        if (in.components != 1 || out.components != want || out.count != in.count * (cubic ? 3 : 1))
            Refuse("an animation sampler's input and output do not match");
        // Charged per channel, so a sampler used by two channels counts twice, just as its keys
        // are stored twice.
        keyframes_ += in.count;
        // Starts below any finite time, so the first key always passes. Equal neighbouring times
        // are allowed, and only a step back is refused.
        float last = -std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < in.count; ++i) {
            float t = ReadComponent(in, i, 0);
            if (t < last)
                Refuse("animation key times must not decrease");
            last = t;
            channel.times.push_back(t);
            // For key 2 of a cubic sampler the outputs are 6, 7 and 8, and the value is 7.
            std::size_t k = cubic ? i * 3 + 1 : i;  // the value between the two tangents
            float x = ReadComponent(out, k, 0), y = ReadComponent(out, k, 1),
                  z = ReadComponent(out, k, 2);
            if (want == 4) {
                Quaternion q = ConvertRotation(x, y, z, ReadComponent(out, k, 3));
                // Stored as x, y, z, w, unlike the Quaternion constructor with its leading w.
                // Positions and scales leave the fourth slot at 0.
                channel.values.emplace_back(q.x, q.y, q.z, q.w);
            } else if (channel.property == AnimationChannel::Property::Position) {
                Vector3 p = ConvertPoint(x, y, z);
                channel.values.emplace_back(p, 0.0f);
            } else {
                channel.values.emplace_back(x, y, z, 0.0f);
            }
        }
        // The times do not decrease, so the last is the greatest, and the clip lasts as long as
        // its longest channel. The test is needed because back() must not be called on an empty
        // list.
        if (!channel.times.empty())
            clip.length = std::max(clip.length, channel.times.back());
        clip.channels.push_back(std::move(channel));
    }

    // The "/"-separated names from the template root down to a node, built only for the nodes
    // an animation targets (a path per node would grow with the square of the tree's depth).
    static std::string PathOf(const ModelData& data, int slot) {
        std::vector<const std::string*> names;
        // Climbs from the node to its top-level ancestor, so the names come out in reverse and are
        // joined backwards below. A node "Spine" under "Hips" gives "Hips/Spine". The template
        // root has no slot, so its name is not part of the path.
        for (int at = slot; at >= 0; at = data.nodes[at].parent)
            names.push_back(&data.nodes[at].name);
        std::string path;
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (!path.empty())
                path += '/';
            path += **name;
        }
        return path;
    }

    const tinygltf::Model& model_;
    const ModelLimits& limits_;
    std::vector<std::shared_ptr<const Material>> materials_;
    std::shared_ptr<const Material> default_material_;
    // Keyed by glTF image index.
    std::map<int, std::shared_ptr<const engine::Texture>> textures_;
    std::vector<int> node_slot_;  // gltf node -> index in ModelData::nodes, -1 outside the scene
    // These four totals run over the whole model, so many small meshes or clips meet the same
    // limits as one large one.
    std::size_t vertices_ = 0;
    std::size_t indices_ = 0;
    std::size_t keyframes_ = 0;
    std::uint64_t pixels_ = 0;
};

// Creates a fresh set of objects in the world on each call and only reads the data, so one
// template can be built many times. The glTF roots become children of an extra root object that
// carries the template's name.
GameObject* Build(World& world, const ModelData& data) {
    GameObject* root = world.CreateGameObject(data.name);
    std::vector<GameObject*> objects;
    objects.reserve(data.nodes.size());
    for (const ModelNode& node : data.nodes) {
        // The parent's object already exists, because parents come before their children in the
        // list.
        Transform* parent =
            node.parent < 0 ? &root->GetTransform() : &objects[node.parent]->GetTransform();
        GameObject* object = world.CreateGameObject(node.name, parent);
        Transform& t = object->GetTransform();
        t.SetLocalPosition(node.position);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        objects.push_back(object);
    }
    // A second pass, since a skin may name joints that come later in the list than the node using
    // it. By now every object exists.
    for (std::size_t i = 0; i < data.nodes.size(); ++i) {
        const ModelNode& node = data.nodes[i];
        if (node.mesh < 0)
            continue;
        const ModelMesh& mesh = data.meshes[node.mesh];
        if (node.skin >= 0) {
            auto* skinned = objects[i]->AddComponent<SkinnedMeshRenderer>();
            skinned->sharedMesh = mesh.mesh;
            skinned->sharedMaterials = mesh.materials;
            // A joint outside the scene still adds an empty bone, so that bone i stays joint i of
            // the skin.
            for (int joint : data.skins[node.skin])
                skinned->bones.emplace_back(joint >= 0 ? objects[joint] : nullptr);
            // The first joint serves as the root bone, and a skin without joints leaves it unset.
            if (!skinned->bones.empty())
                skinned->rootBone = skinned->bones.front();
        } else {
            objects[i]->AddComponent<MeshFilter>()->sharedMesh = mesh.mesh;
            objects[i]->AddComponent<MeshRenderer>()->sharedMaterials = mesh.materials;
        }
    }
    if (data.clips) {
        // The parameter table: one bool per clip, named after it, that poses the clip.
        auto* animator = root->AddComponent<Animator>();
        animator->clips = data.clips;
        // The clip name serves as both arguments, so the parameter and the clip it poses are
        // called the same.
        for (const AnimationClip& clip : *data.clips)
            animator->BindPose(clip.name, clip.name);
    }
    return root;
}

}  // namespace

// Checks the container and image ranges, lets tinygltf parse, then converts the result into shared
// data behind a template. It creates no game objects: that happens each time the template's build
// function is called with a world.
std::shared_ptr<const Template> ModelLoader::LoadGlb(std::string_view bytes,
                                                     const std::string& name, std::string* error,
                                                     const ModelLimits& limits) {
    // Catches every standard exception, not just Refused, so an error thrown inside a library or a
    // failed allocation also ends as a null result with a reason.
    try {
        CheckGlbContainer(bytes, limits.maxNestingDepth);
        std::uint32_t json_length;
        // Bytes 12 to 15 can be read because CheckGlbContainer has refused anything shorter than
        // 20 bytes.
        std::memcpy(&json_length, bytes.data() + 12, 4);
        CheckImageViews(bytes.substr(20, json_length));
        tinygltf::TinyGLTF gltf;
        // The image loader and file callbacks must be set before the load call, since tinygltf
        // calls them while it parses.
        gltf.SetImageLoader(KeepImageBytes, nullptr);
        gltf.SetFsCallbacks({NoFileExists, SamePath, NoRead, NoWrite, nullptr});
        tinygltf::Model model;
        std::string err, warn;
        if (!gltf.LoadBinaryFromMemory(&model, &err, &warn,
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), "")) {
            Refuse(err.empty() ? "the glTF document is malformed" : err);
        }
        // Everything needed later is copied out of the tinygltf model here, as the model is
        // destroyed when this block ends.
        std::shared_ptr<const ModelData> data = Reader(model, limits).Read(name);
        auto tmpl = std::make_shared<Template>();
        tmpl->name = name;
        tmpl->path = name;
        // The function holds its own share of the data, which keeps meshes and clips alive as long
        // as the template or a copy of it exists.
        tmpl->build = [data](World& world) { return Build(world, *data); };
        return tmpl;
    } catch (const std::exception& e) {
        // The error pointer may be null, in which case the null template is the only sign of
        // failure.
        if (error)
            *error = std::string("Model \"") + name + "\": " + e.what();
        return nullptr;
    }
}

}  // namespace engine
