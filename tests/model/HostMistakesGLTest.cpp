/*
 * Runs a table of host-side scenarios through one parameterized test. A row's act drives the
 * library through the fixture and returns what the host sees as a string; outcome() then adds the
 * library's current error code, error message and the warnings gathered so far, and the result is
 * compared with the row's expected Outcome. The fixture starts the library and redirects its log
 * before a row runs, and undoes both afterwards, so rows stay independent of one another.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kinemo/KinemoHost.h"
#include "support/HeadlessGLFixture.h"
#include "support/MeshModelFiles.h"

// Mistakes a host program makes while embedding the library, and what each one
// gets: the answer of the call, the error code, the error message, and the
// warnings printed.

namespace kinemo {
namespace test {
namespace {

// An aggregate: the table and outcome() fill it by position, so reordering the fields breaks both.
struct Outcome {
    std::string answer;
    unsigned int code;
    std::string message;
    std::vector<std::string> warnings;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Outcome; without it a failed comparison prints raw bytes.
void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "{\"" << outcome.answer << "\", " << outcome.code << ", \"" << outcome.message << "\", {";
    for (const std::string& warning : outcome.warnings) *out << "\"" << warning << "\" ";
    *out << "}}";
}

// Warnings are compared in order and with duplicates, so a warning that is repeated or comes in
// another order fails the row.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.answer == b.answer && a.code == b.code && a.message == b.message && a.warnings == b.warnings;
}

// Meshes drawing with texture numbers 0 and 2 and the parameter PARAM_ANGLE_X.
std::vector<std::uint8_t> twoTextureModel() {
    DDTextureDesc left = rectangleMesh("D_LEFT", 0, 0, 200, 300);
    left.textureNo = 0;
    DDTextureDesc right = rectangleMesh("D_RIGHT", 200, 0, 400, 300);
    // Number 1 is left out, which gives a row a number to bind that no mesh draws with.
    right.textureNo = 2;
    ModelImplDesc model = meshModel({left, right}, 10);
    model.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}};
    return modelFileBytes(model, 10);
}

std::string textureWarning(int textureNo) {
    return "Warning: texture number " + std::to_string(textureNo) +
           " has no texture : it draws untextured until setTexture(" + std::to_string(textureNo) +
           ", ...) binds one @DrawParam_Android#drawTexture()";
}

// The rows of the table below act through this fixture, so its helpers are public.
class HostMistakes : public HeadlessGLFixture {
public:
    void SetUp() override {
        HeadlessGLFixture::SetUp();
        if (IsSkipped()) return;
        // Installed before init(), so a warning logged during startup is gathered too.
        Kinemo::setLogHandler(&keepWarning, &warnings);
        Kinemo::init();
    }

    void TearDown() override {
        // The same condition as in SetUp: a skipped test has installed and started nothing.
        if (IsSkipped()) return;
        delete model;
        glDeleteTextures(1, &texture);
        // A row may already have disposed of the library, as LoadBeforeInit does.
        if (Kinemo::isInitialized()) Kinemo::dispose();
        // The handler holds a pointer to this fixture's warnings, which would dangle once the
        // fixture is destroyed.
        Kinemo::setLogHandler(&Kinemo::standardOutputLogHandler, nullptr);
    }

    static void keepWarning(int level, const char* text, void* user) {
        if (level == Kinemo::LOG_WARNING) static_cast<std::vector<std::string>*>(user)->push_back(text);
    }

    KinemoModelAndroid* loadTwoTextureModel() {
        const std::vector<std::uint8_t> bytes = twoTextureModel();
        return KinemoModelAndroid::loadModel(bytes.data(), static_cast<int>(bytes.size()));
    }

    GLuint whiteTexture() {
        const std::uint8_t texels[4] = {255, 255, 255, 255};
        // The name is kept for TearDown to delete; the field holds one texture, so call this at
        // most once per test.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return texture;
    }

    // Two frames: every warning of a texture number comes in the first only.
    std::string drawTwice() {
        for (int frame = 0; frame < 2; ++frame) {
            model->update();
            model->draw();
        }
        return "drawn";
    }

    Outcome outcome(const std::string& answer) {
        // Braced initialization evaluates from left to right, so the code is read before the
        // message.
        return Outcome{answer, Kinemo::getError(), Kinemo::getErrorMessage(), warnings};
    }

    KinemoModelAndroid* model = nullptr;
    GLuint texture = 0;
    std::vector<std::string> warnings;
};

struct Mistake {
    const char* name;
    // Takes the fixture as an argument because the table is built before any fixture exists.
    std::function<std::string(HostMistakes&)> act;  // answers what the host sees
    Outcome expected;
};

// What a failed load answers.
std::string loadAnswer(KinemoModelAndroid* model) {
    return model == nullptr ? "null" : "a model";
}

const Mistake MISTAKES[] = {
    {"TextureBoundToAnotherNumber",
     [](HostMistakes& host) {
         host.model = host.loadTwoTextureModel();
         host.model->setTexture(1, host.whiteTexture());
         // Reuses the texture made by the line above, so these two calls cannot be swapped. Number
         // 0 stays unbound and gives the one expected warning.
         host.model->setTexture(2, host.texture);
         return host.drawTwice();
     },
     {"drawn", 0, "", {textureWarning(0)}}},
    {"NoTextureSet",
     [](HostMistakes& host) {
         host.model = host.loadTwoTextureModel();
         return host.drawTwice();
     },
     {"drawn", 0, "", {textureWarning(0), textureWarning(2)}}},
    {"MisspeltParameter",
     [](HostMistakes& host) {
         host.model = host.loadTwoTextureModel();
         // Looked up before the count is read: an answer of "-1 of 1" also shows that the failed
         // lookup added no parameter.
         const int index = host.model->findParamIndex("PARAM_ANGEL_X");
         return std::to_string(index) + " of " + std::to_string(host.model->getParamCount());
     },
     {"-1 of 1", 0, "", {}}},
    {"LoadBeforeInit",
     [](HostMistakes&) {
         // SetUp has already called init(), so the uninitialized state has to be restored first.
         Kinemo::dispose();
         const std::vector<std::uint8_t> bytes = twoTextureModel();
         return loadAnswer(KinemoModelAndroid::loadModel(bytes.data(), static_cast<int>(bytes.size())));
     },
     {"null",
      1000,
      "Kinemo::init() has not been called : the library must be started before a model is loaded "
      "@AKinemoModel#loadModel()",
      {}}},
    {"MissingFile",
     [](HostMistakes&) { return loadAnswer(KinemoModelAndroid::loadModel("/nonexistent/face.kmodel")); },
     {"null", 1001, "load file failed : file : /nonexistent/face.kmodel @AKinemoModel#loadModel_exe()", {}}},
    {"TruncatedFile",
     [](HostMistakes&) {
         std::vector<std::uint8_t> bytes = twoTextureModel();
         // Half of a valid file: the start is intact and the data ends early. The expected message
         // ends in a space, which the comparison includes.
         bytes.resize(bytes.size() / 2);
         return loadAnswer(KinemoModelAndroid::loadModel(bytes.data(), static_cast<int>(bytes.size())));
     },
     {"null", 2001, "Load Model EOF Check Error @AKinemoModel#loadModel_exe() ", {}}},
};

class HostMistakeTable : public HostMistakes, public testing::WithParamInterface<Mistake> {};

TEST_P(HostMistakeTable, GetsItsAnswerCodeMessageAndWarnings) {
    const std::string answer = GetParam().act(*this);
    EXPECT_EQ(outcome(answer), GetParam().expected);
}

// Row names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Host, HostMistakeTable, testing::ValuesIn(MISTAKES),
                         [](const testing::TestParamInfo<Mistake>& info) { return info.param.name; });

}  // namespace
}  // namespace test
}  // namespace kinemo
