package com.dovran.kivo.util;

/**
 * The host's view of libbraille: static natives bound by symbol name.
 *
 * <p>The library is loaded from the path in the system property {@code braille.library} when it
 * is set, else as {@code libbraille.so} from {@code java.library.path}.
 */
public final class Braille {
    static {
        String path = System.getProperty("braille.library");
        if (path != null) {
            System.load(path);
        } else {
            System.loadLibrary("braille");
        }
    }

    private Braille() {}

    public static native void open();

    public static native void close();

    public static native void setGrade(int grade);

    public static native void setFormatter(boolean formatter);

    public static native void setCellCount(int cellcount);

    public static native String getRevision();

    public static native int setLogLevel(int level);

    public static native int transForward(String input, byte[] output, int outputLength);

    public static native int transBackward(byte[] input, byte[] output, int outputLength);

    public static native int transForwardReadDisplay(byte[] input, byte[] output, int outputLength);

    public static native int transForwardReadWordwrap(
            byte[] input, byte[] output, int outputLength);
}
