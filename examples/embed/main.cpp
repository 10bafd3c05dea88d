// A host program: loads a model, uploads its texture, turns the head and draws one frame.
//   embed_host <model.kmodel> <texture.png> <frame.png>
#include <GLES/gl.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "HeadlessWindow.h"  // the host's window; here a headless EGL pbuffer saved as PNG
#include "kinemo/KinemoHost.h"

using kinemo::Kinemo;

int main(int argc, char** argv) {
    const int width = 512, height = 512;
    if (argc != 4 || !openWindow(width, height)) return 2;
    Kinemo::init();
    kinemo::KinemoModelAndroid* model = kinemo::KinemoModelAndroid::loadModel(argv[1]);
    if (model == nullptr) {
        std::fprintf(stderr, "loading failed: %u %s\n", Kinemo::getError(), Kinemo::getErrorMessage());
        return 1;
    }

    // The renderer expects premultiplied alpha: every colour channel times alpha.
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, argv[2])) return 1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return 1;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) pixels[i + c] = (pixels[i + c] * pixels[i + 3] + 127) / 255;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, png.width, png.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    int textureNos[8];  // this model has one texture; bind it to every number the meshes use
    for (int i = 0, n = model->getTextureNumbers(textureNos, 8); i < n && i < 8; ++i) {
        std::printf("texture number %d\n", textureNos[i]);
        model->setTexture(textureNos[i], texture);
    }

    model->setParamFloat("PARAM_ANGLE_X", 30.0f);
    model->update();
    // Canvas units with y down; the canvas width fills the view.
    const float canvasWidth = model->getCanvasWidth();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, canvasWidth, canvasWidth * height / width, 0, 0.5f, -0.5f);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    model->draw();
    const bool saved = saveFrame(argv[3]);
    delete model;
    Kinemo::dispose();
    return saved ? 0 : 1;
}
