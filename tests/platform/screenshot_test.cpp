// The window's pictures under a private Xvfb with Mesa's software renderer, compared with the
// reference images in tests/platform/reference by a per-channel tolerance: a small scene flat and
// in the headset's stereo view, the sky alone, and a popup's text. Set ORVANA_UPDATE_REFERENCES=1
// to write new references after a deliberate change of the drawing. Pictures with known colours
// (a textured model, a played video on its screen and on the 360 sphere) are checked by where
// those colours land: upright, not mirrored, and unlit where the surface is a video.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/model_loader.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/platform/window_front_end.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/services/vr_device.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "engine/ui/gaze_reticle.h"
#include "engine/video/video_player.h"
#include "engine/video/video_texture.h"
#include "tests/platform/virtual_display.h"
#include "tests/support/glb_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/video_clip.h"

// Mesa, X11, D-Bus and SDL keep allocations until the process ends and unload the GL driver
// before the leak check runs; those reports name no code of ours. The driver stays loaded so that
// its frames have names to match.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2\nleak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\nleak:libLLVM\nleak:libglapi.so\nleak:libxcb\n";
}

namespace engine {
namespace {

const bool kDriverKept = [] {
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    return true;
}();

constexpr int kWidth = 320;
constexpr int kHeight = 180;

std::string ReferencePath(const std::string& name) {
    return std::string(ORVANA_SOURCE_DIR) + "/tests/platform/reference/" + name + ".png";
}

// A sky with a colour for each quarter of the horizon and a bright band at the horizon.
std::shared_ptr<Texture> SkyTexture() {
    auto sky = std::make_shared<Texture>();
    sky->width = 64;
    sky->height = 32;
    const unsigned char quarters[4][3] = {
        {200, 60, 60}, {60, 200, 60}, {60, 60, 200}, {200, 200, 60}};
    for (int y = 0; y < sky->height; ++y) {
        for (int x = 0; x < sky->width; ++x) {
            const auto* c = quarters[x * 4 / sky->width];
            const bool horizon = y == sky->height / 2;
            for (int k = 0; k < 3; ++k)
                sky->rgba.push_back(horizon ? 255
                                            : static_cast<unsigned char>(c[k] * (y + 8) / 40));
            sky->rgba.push_back(255);
        }
    }
    return sky;
}

std::shared_ptr<Mesh> Cube() {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& normal : n) {
        const Vector3 u = std::abs(normal.y) > 0 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 v = glm::cross(normal, u);
        const auto base = static_cast<std::uint32_t>(mesh->positions.size());
        for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            mesh->positions.push_back((normal + u * float(a) + v * float(b)) * 0.5f);
            mesh->normals.push_back(normal);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh->indices.push_back(base + i);
    }
    return mesh;
}

class ScreenshotTest : public testsupport::DisplaySuite {
protected:
    void SetUp() override {
        if (!display_->Available())
            GTEST_SKIP() << "no display for the window's pictures: " << display_->Why();
        VrDevice::Reset();
        GameObject* eye = world_.CreateGameObject("Main Camera");
        eye->SetTag(Camera::kMainCameraTag);
        eye->AddComponent<Camera>();
        eye->GetTransform().SetPosition({0, 1.6f, 0});
        front_end_ = std::make_unique<WindowFrontEnd>(world_);
        WindowFrontEnd::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.sound = false;
        options.keepLastFrame = true;
        std::string error;
        ASSERT_TRUE(front_end_->Open(options, &error)) << error;
    }
    void TearDown() override {
        front_end_.reset();
        DataDirectory::Configure({});
        VrDevice::Reset();
    }

    void AddSky() {
        auto material = std::make_shared<Material>();
        material->shader = "Skybox/Panoramic";
        material->mainTexture = SkyTexture();
        RenderSettings::Of(world_).skybox = material;
    }
    void AddCube() {
        world_.CreateGameObject("Light")->AddComponent<Light>()->GetTransform().SetEulerAngles(
            {50, -30, 0});
        GameObject* cube = world_.CreateGameObject("Cube");
        cube->GetTransform().SetPosition({-0.6f, 1.4f, 3});
        cube->GetTransform().SetEulerAngles({20, 35, 0});
        cube->AddComponent<MeshFilter>()->sharedMesh = Cube();
        auto red = std::make_shared<Material>();
        red->color = {0.9f, 0.2f, 0.15f, 1};
        cube->AddComponent<MeshRenderer>()->sharedMaterials = {red};
    }
    void AddPopup() {
        GameObject* canvas = world_.CreateGameObject("Popup Canvas");
        canvas->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
        canvas->AddComponent<RectTransform>()->sizeDelta = {120, 60};
        canvas->GetTransform().SetPosition({0.7f, 1.6f, 2.2f});
        auto* panel = canvas->AddComponent<Image>();
        panel->color = {0.1f, 0.15f, 0.3f, 0.9f};
        GameObject* label = world_.CreateGameObject("Popup Text", &canvas->GetTransform());
        label->AddComponent<RectTransform>()->sizeDelta = {110, 50};
        auto* text = label->AddComponent<Text>();
        text->SetText("Planet Mars");
        text->fontSize = 16;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            front_end_->BeforeFrame();
            world_.Step();
            front_end_->AfterFrame();
        }
    }

    // The colour at a point of the last frame given in fractions of its width and height from
    // its top-left corner is `rgb`, each channel within `tolerance`.
    void ExpectColourAt(float x, float y, const unsigned char (&rgb)[3], int tolerance,
                        const std::string& what) {
        const Texture& frame = front_end_->LastFrame();
        ASSERT_EQ(frame.width, kWidth);
        const int px = static_cast<int>(x * kWidth), py = static_cast<int>(y * kHeight);
        const unsigned char* at = &frame.rgba[(static_cast<std::size_t>(py) * kWidth + px) * 4];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(at[k], rgb[k], tolerance)
                << what << " at (" << px << ", " << py << "), channel " << k;
        }
    }

    // The quadrants' colours (testsupport::kQuadrantColours) at points `dx` and `dy` (fractions
    // of the frame's width and height) to either side of its centre.
    void ExpectQuadrants(float dx, float dy, int tolerance) {
        const char* const names[4] = {"top left", "top right", "bottom left", "bottom right"};
        for (int q = 0; q < 4; ++q)
            ExpectColourAt(q % 2 ? 0.5f + dx : 0.5f - dx, q < 2 ? 0.5f - dy : 0.5f + dy,
                           testsupport::kQuadrantColours[q], tolerance, names[q]);
    }

    // A video player on its own surface, playing the four-colour clip.
    VideoTexture* AddVideoSurface(const std::string& name, std::shared_ptr<const Mesh> mesh) {
        const std::string clip = (clip_dir_ / "quadrants.mp4").string();
        if (!std::filesystem::exists(clip)) {
            EXPECT_TRUE(testsupport::WriteClip(clip, {.audio = false, .quadrants = true}));
        }
        DataDirectory::Configure(clip_dir_.Path());
        GameObject* surface = world_.CreateGameObject(name);
        surface->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        auto* renderer = surface->AddComponent<MeshRenderer>();
        auto material = std::make_shared<Material>();
        material->shader = Material::kUnlitShader;
        renderer->sharedMaterials = {material};
        auto* player = surface->AddComponent<VideoPlayer>();
        player->url = clip;
        player->Play();
        auto* texture = surface->AddComponent<VideoTexture>();
        texture->videoPlayer = player;
        texture->targetRenderer = renderer;
        return texture;
    }

    // Runs frames until the video's first picture is on its surface, then two more to show it.
    void RunUntilShown(const VideoTexture& texture) {
        for (int i = 0; i < 300 && texture.Picture().version == 0; ++i)
            RunFrames(1);
        ASSERT_GT(texture.Picture().version, 0u) << "the clip never showed a frame";
        RunFrames(2);
    }

    // Runs two frames and compares the picture with its reference.
    void ExpectPicture(const std::string& name) {
        RunFrames(2);
        const Texture& frame = front_end_->LastFrame();
        ASSERT_EQ(frame.width, kWidth);
        const std::string path = ReferencePath(name);
        if (std::getenv("ORVANA_UPDATE_REFERENCES")) {
            ASSERT_EQ(WriteFileAtomically(path, *ImageCodec::EncodePng(frame)), "");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto reference = ImageCodec::DecodePng(bytes, &error);
        ASSERT_TRUE(reference) << path << ": " << error;
        ASSERT_EQ(reference->width, frame.width);
        ASSERT_EQ(reference->height, frame.height);
        // Rasterisers differ in edges and rounding: a few pixels may differ a lot, the rest little.
        long far_off = 0;
        double total = 0;
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
            int worst = 0;
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(int(frame.rgba[i + k]) - int(reference->rgba[i + k]));
                worst = std::max(worst, d);
                total += d;
            }
            far_off += worst > 48 ? 1 : 0;
        }
        const double pixels = static_cast<double>(frame.rgba.size() / 4);
        EXPECT_LT(far_off / pixels, 0.01) << name << ": pixels far from the reference";
        EXPECT_LT(total / (pixels * 3), 4.0) << name << ": mean difference per channel";
    }

    testsupport::TempDir clip_dir_;
    World world_{1.0 / 60.0};
    std::unique_ptr<WindowFrontEnd> front_end_;
};

TEST_F(ScreenshotTest, SkyAlone) {
    AddSky();
    ExpectPicture("sky");
}

TEST_F(ScreenshotTest, SceneFlat) {
    AddSky();
    AddCube();
    AddPopup();
    ExpectPicture("scene-flat");
}

TEST_F(ScreenshotTest, SceneStereoWithReticles) {
    AddSky();
    AddCube();
    AddPopup();
    world_.Find("Main Camera")->AddComponent<GazeReticle>();
    VrDevice::LoadDeviceByName("cardboard");
    VrDevice::Advance();
    VrDevice::SetEnabled(true);
    ExpectPicture("scene-stereo");
}

TEST_F(ScreenshotTest, PopupText) {
    AddPopup();
    world_.Find("Popup Canvas")->GetTransform().SetPosition({0, 1.6f, 1.2f});
    ExpectPicture("popup-text");
}

// A texture with a flat colour in each quadrant of the picture, in the clip's colours.
Texture QuadrantTexture() {
    Texture texture;
    texture.width = texture.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto& c = testsupport::kQuadrantColours[(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)];
            texture.rgba.insert(texture.rgba.end(), {c[0], c[1], c[2], 255});
        }
    return texture;
}

TEST_F(ScreenshotTest, AGltfModelShowsItsTextureUpright) {
    // The file's one quad (x and y from 0 to 1, facing +z) with v = 0 on its top edge, as glTF
    // has it, and no other node.
    testsupport::TestModel model = testsupport::MakeTestModel(false);
    model.doc["nodes"] = {{{"name", "Picture"}, {"mesh", 0}}};
    model.doc["scenes"] = {{{"nodes", {0}}}};
    model.doc.erase("skins");
    model.doc.erase("animations");
    model.doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, 1, 1};
    testsupport::SetBaseTexture(model, QuadrantTexture());
    std::string error;
    auto tmpl = ModelLoader::LoadGlb(model.Glb(), "Picture", &error);
    ASSERT_TRUE(tmpl) << error;
    GameObject* root = world_.Instantiate(*tmpl);
    // Turned to face the camera and centred on its view, 1 m across at 2 m; the light from
    // behind the camera.
    root->GetTransform().SetEulerAngles({0, 180, 0});
    root->GetTransform().SetPosition({-0.5f, 1.1f, 2});
    world_.CreateGameObject("Light")->AddComponent<Light>()->color = {1, 1, 1, 1};
    RunFrames(2);
    // Lit straight on by white light (0.35 ambient + 0.65 diffuse): the colours themselves.
    ExpectQuadrants(0.06f, 0.1f, 12);
}

TEST_F(ScreenshotTest, APlayedVideoShowsOnItsFlatScreenUnlitAndUpright) {
    // The screen faces the camera 2 m away and the light falls across it: a lit surface would
    // show the clip at a third of its brightness.
    world_.CreateGameObject("Light")->AddComponent<Light>()->GetTransform().SetEulerAngles(
        {0, 90, 0});
    VideoTexture* texture = AddVideoSurface("Screen", QuadMesh());
    texture->GetTransform().SetPosition({0, 1.6f, 2});
    texture->GetTransform().SetLocalScale({1.6f, 0.9f, 1});
    RunUntilShown(*texture);
    ExpectQuadrants(0.1f, 0.1f, 16);
}

TEST_F(ScreenshotTest, A360VideoSurroundsTheCameraMappedLikeTheSky) {
    // Looking ahead, the middle of the picture is at the view's centre: its top left quarter
    // above and to the left, and so on.
    VideoTexture* texture = AddVideoSurface("Video360 Sphere", InsideSphereMesh(100));
    texture->GetGameObject().AddComponent<FollowCameraPosition>();
    RunUntilShown(*texture);
    ExpectQuadrants(0.1f, 0.1f, 16);
}

}  // namespace
}  // namespace engine
