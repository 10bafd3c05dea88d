package kinemo.sample;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * The sample's desktop host: it plays the part of the Android activity and its GL renderer. It loads
 * libKinemoSimple.so and the surface helper, opens a headless GL surface, hands the model file and
 * the decoded texture images to the bridge in the order an Android GL view calls it, draws frames
 * and saves each as a PNG file.
 *
 * <pre>
 * run-sample MODEL [TEXTURE...] [--frames N] [--out DIR] [--size WxH] [--start-ms T] [--step-ms S]
 * </pre>
 *
 * The i-th texture image (PNG, or any format javax.imageio reads) becomes the model's texture number
 * i, counted from 0. Frames are saved as DIR/frame_0000.png, frame_0001.png, ... With --start-ms the
 * user clock is pinned: frame k is drawn at T + k * S milliseconds (S defaults to 33), so the head
 * angle of each frame is fixed; without it the frames follow the wall clock.
 *
 * <p>The libraries are found through the system properties kinemo.bridge.library and
 * kinemo.surface.library (full paths), which the run-sample script sets.
 */
public final class DesktopHost {
    /** Exit status for a bad command line. */
    static final int USAGE_ERROR = 2;
    /** Exit status when a file cannot be read or written or the surface cannot be made. */
    static final int RUN_ERROR = 1;

    private static final String USAGE =
            "usage: run-sample MODEL [TEXTURE...] [--frames N] [--out DIR] [--size WxH]"
                    + " [--start-ms T] [--step-ms S]";

    /** What the command line asks for. */
    static final class Options {
        Path model;
        final List<Path> textures = new ArrayList<>();
        int frames = 1;
        Path outputDir = Paths.get(".");
        int width = 512;
        int height = 512;
        long startMillis = 0; // 0: the wall clock
        long stepMillis = 33;
    }

    private DesktopHost() {}

    public static void main(String[] args) {
        int status = run(args);
        if (status != 0) {
            System.exit(status);
        }
    }

    /** Runs the host with the given command line and answers the exit status (0 on success). */
    public static int run(String[] args) {
        Options options;
        try {
            options = parse(args);
        } catch (IllegalArgumentException e) {
            System.err.println("run-sample: " + e.getMessage());
            System.err.println(USAGE);
            return USAGE_ERROR;
        }
        try {
            loadLibraries();
            return render(options);
        } catch (IOException | UnsatisfiedLinkError | IllegalStateException e) {
            System.err.println("run-sample: " + e.getMessage());
            return RUN_ERROR;
        }
    }

    static Options parse(String[] args) {
        Options options = new Options();
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            if (!arg.startsWith("--")) {
                if (options.model == null) {
                    options.model = Paths.get(arg);
                } else {
                    options.textures.add(Paths.get(arg));
                }
                continue;
            }
            if (i + 1 >= args.length) {
                throw new IllegalArgumentException(arg + " needs a value");
            }
            String value = args[++i];
            switch (arg) {
                case "--frames":
                    options.frames = parsePositive(arg, value);
                    break;
                case "--out":
                    options.outputDir = Paths.get(value);
                    break;
                case "--size":
                    String[] sides = value.split("x", -1);
                    if (sides.length != 2) {
                        throw new IllegalArgumentException("--size takes WIDTHxHEIGHT, not " + value);
                    }
                    options.width = parsePositive(arg, sides[0]);
                    options.height = parsePositive(arg, sides[1]);
                    break;
                case "--start-ms":
                    options.startMillis = parsePositive(arg, value);
                    break;
                case "--step-ms":
                    options.stepMillis = parsePositive(arg, value);
                    break;
                default:
                    throw new IllegalArgumentException("unknown option " + arg);
            }
        }
        if (options.model == null) {
            throw new IllegalArgumentException("no model file given");
        }
        return options;
    }

    private static int parsePositive(String option, String value) {
        try {
            int number = Integer.parseInt(value);
            if (number > 0) {
                return number;
            }
        } catch (NumberFormatException e) {
            // answered below
        }
        throw new IllegalArgumentException(option + " takes a number of at least 1, not " + value);
    }

    /** Loads the bridge, then the surface helper, which links against it. */
    static void loadLibraries() {
        System.load(libraryPath("kinemo.bridge.library"));
        System.load(libraryPath("kinemo.surface.library"));
    }

    private static String libraryPath(String property) {
        String path = System.getProperty(property);
        if (path == null || path.isEmpty()) {
            throw new IllegalStateException("the system property " + property + " names no library");
        }
        return path;
    }

    /** Pixels of an image as ints 0xAARRGGBB, rows from the top. */
    static int[] packedPixels(BufferedImage image) {
        return image.getRGB(0, 0, image.getWidth(), image.getHeight(), null, 0, image.getWidth());
    }

    private static BufferedImage readImage(Path path) throws IOException {
        BufferedImage image = ImageIO.read(path.toFile());
        if (image == null) {
            throw new IOException(path + " is not an image javax.imageio can read");
        }
        return image;
    }

    private static int render(Options options) throws IOException {
        byte[] model = Files.readAllBytes(options.model);
        List<BufferedImage> images = new ArrayList<>();
        for (Path texture : options.textures) {
            images.add(readImage(texture));
        }
        Files.createDirectories(options.outputDir);
        if (!HeadlessSurface.open(options.width, options.height)) {
            throw new IllegalStateException("no GL surface: " + HeadlessSurface.getErrorMessage());
        }
        try {
            // The order of an Android GL view: surface created, resources loaded, size known, frames.
            JniBridge.nativeOnSurfaceCreated();
            JniBridge.nativeLoadKinemoModel(model, model.length);
            for (int textureNo = 0; textureNo < images.size(); ++textureNo) {
                BufferedImage image = images.get(textureNo);
                JniBridge.nativeLoadTexture(
                        textureNo, packedPixels(image), image.getWidth(), image.getHeight());
            }
            JniBridge.nativeOnSurfaceChanged(options.width, options.height);
            for (int frame = 0; frame < options.frames; ++frame) {
                drawFrame(options, frame);
            }
        } finally {
            HeadlessSurface.setUserTimeMSec(0);
            HeadlessSurface.close();
        }
        return 0;
    }

    private static void drawFrame(Options options, int frame) throws IOException {
        String clock = "wall clock";
        if (options.startMillis > 0) {
            long millis = options.startMillis + frame * options.stepMillis;
            HeadlessSurface.setUserTimeMSec(millis);
            clock = millis + " ms";
        }
        JniBridge.nativeOnDrawFrame();
        File file = options.outputDir.resolve(String.format("frame_%04d.png", frame)).toFile();
        if (!HeadlessSurface.savePng(file.getPath())) {
            throw new IOException(
                    "cannot write " + file + ": " + HeadlessSurface.getErrorMessage());
        }
        System.out.println("frame " + frame + " (" + clock + "): " + file.getAbsolutePath());
    }
}
