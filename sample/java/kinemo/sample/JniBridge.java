package kinemo.sample;

/**
 * The five entry points of libKinemoSimple.so. Call them on the thread that owns the GL surface, in
 * this order: {@link #nativeOnSurfaceCreated} when the surface exists (it starts the library), {@link
 * #nativeLoadKinemoModel} with the model file, {@link #nativeLoadTexture} once per texture image,
 * {@link #nativeOnSurfaceChanged} with the view size, then {@link #nativeOnDrawFrame} once per frame.
 * The native side keeps one model and logs to the platform log with the tag "jni".
 *
 * <p>The library must have been loaded first ({@code System.load} with the path of
 * libKinemoSimple.so).
 */
public final class JniBridge {
    private JniBridge() {}

    /** Starts the library and logs the GL context's version, vendor, renderer and extensions. */
    public static native void nativeOnSurfaceCreated();

    /**
     * Loads the model file held in the first {@code size} bytes of {@code data}; it replaces (and
     * frees) the model loaded before. A null array, or a size that is negative or longer than the
     * array, is logged and ignored; a model that fails to load leaves no model.
     */
    public static native void nativeLoadKinemoModel(byte[] data, int size);

    /**
     * Uploads {@code width} x {@code height} pixels, rows from the top, each an int 0xAARRGGBB (as
     * {@code BufferedImage.getRGB} packs them), as the model's texture number {@code textureNo}. The
     * array may come back converted to the bytes R, G, B, A; do not reuse it.
     */
    public static native void nativeLoadTexture(int textureNo, int[] pixels, int width, int height);

    /** Sets the viewport and a projection under which the model's canvas fills the view's width. */
    public static native void nativeOnSurfaceChanged(int width, int height);

    /** Clears to white, turns the model's head on the user clock, updates and draws the model. */
    public static native void nativeOnDrawFrame();
}
