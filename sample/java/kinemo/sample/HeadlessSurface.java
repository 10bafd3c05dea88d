package kinemo.sample;

/**
 * The desktop host's GL surface: a headless OpenGL ES 1.x pbuffer made by the sample's native helper
 * libKinemoSampleSurface.so, current on the thread that opened it. The helper also pins the library's
 * user clock and saves frames as PNG files. Load libKinemoSimple.so before the helper.
 */
public final class HeadlessSurface {
    private HeadlessSurface() {}

    /**
     * Opens a pbuffer of {@code width} x {@code height} pixels (both at least 1) with a fresh GLES 1
     * context and makes it current on the calling thread; a surface already open is closed first.
     * False when it cannot be made; {@link #getErrorMessage} says why.
     */
    public static native boolean open(int width, int height);

    /** Releases the context and the pbuffer; nothing when none is open. */
    public static native void close();

    /**
     * Pins the library's user clock, which the bridge reads every frame, at {@code milliseconds}; 0
     * lets it follow the wall clock again.
     */
    public static native void setUserTimeMSec(long milliseconds);

    /**
     * Writes the pbuffer's current picture to {@code path} as an 8-bit RGBA PNG file, replacing the
     * file. False when it cannot; {@link #getErrorMessage} says why.
     */
    public static native boolean savePng(String path);

    /** Why the last {@link #open} or {@link #savePng} failed; empty after success. */
    public static native String getErrorMessage();
}
