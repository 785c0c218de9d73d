import com.dovran.kivo.util.Braille;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/** Drives every native method of Braille through a real VM; exits with 1 on any failure. */
public final class BrailleHostTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + " (expected " + expected + ", got " + actual + ")");
    }

    private static String hex(byte[] b, int n) {
        StringBuilder s = new StringBuilder();
        for (int i = 0; i < n; i++) s.append(String.format("%02X", b[i] & 0xFF));
        return s.toString();
    }

    /** The bytes of a display text or braille code written as Latin-1 characters. */
    private static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.ISO_8859_1);
    }

    /** The text of an array up to its first zero byte or its end, as Latin-1 characters. */
    private static String text(byte[] b) {
        int end = zeroAt(b);
        return new String(b, 0, end < 0 ? b.length : end, StandardCharsets.ISO_8859_1);
    }

    private static int zeroAt(byte[] b) {
        for (int i = 0; i < b.length; i++) if (b[i] == 0) return i;
        return -1;
    }

    /** The braille code of text, up to its terminator. */
    private static byte[] forward(String text) {
        byte[] out = new byte[16 * text.length() + 1];
        Braille.transForward(text, out, out.length);
        int end = zeroAt(out);
        return Arrays.copyOf(out, end);
    }

    /** The text that backward translation writes into an array of the given size. */
    private static String backward(byte[] code, int arraySize) {
        byte[] out = new byte[arraySize];
        Braille.transBackward(code, out, out.length);
        int end = zeroAt(out);
        check(end >= 0, "backward output is zero-terminated inside its array of " + arraySize);
        return new String(out, 0, Math.max(end, 0), StandardCharsets.UTF_8);
    }

    private static void revision() {
        checkEquals("1.0.3", Braille.getRevision(), "getRevision");
    }

    /**
     * The log threshold: INFO at start through liblog, WARN on standard error; a level outside
     * 2..8 is refused.
     */
    private static void logLevel() {
        int start = Integer.parseInt(System.getProperty("braille.logDefault", "4"));
        checkEquals(start, Braille.setLogLevel(5), "the threshold at start");
        checkEquals(-1, Braille.setLogLevel(1), "a level below VERBOSE is refused");
        checkEquals(5, Braille.setLogLevel(4), "the refused level left WARN in place");
    }

    private static void forwardCounts() {
        byte[] out = new byte[100];
        Arrays.fill(out, (byte) 0x55);
        checkEquals(0, Braille.transForward("", out, 100), "empty string gives 0");
        check(out[0] == 0x55 && out[99] == 0x55, "empty string leaves the output untouched");

        // The road of one call: 가, a space, the contracted word and.
        Arrays.fill(out, (byte) 0x55);
        checkEquals(80, Braille.transForward("\uAC00 and", out, 100), "five characters give 80");
        checkEquals("A4202600", hex(out, 4), "braille of 가 and");
        boolean zeros = true;
        for (int i = 3; i < 80; i++) zeros &= out[i] == 0;
        check(zeros && out[80] == 0x55, "zeros up to the count, nothing after it");

        checkEquals(48, Braille.transForward("abc", out, 100), "three characters give 48");
        checkEquals(10, Braille.transForward("abc", out, 10), "outputLength 10 gives 10");
        checkEquals(0, Braille.transForward("abc", out, 0), "outputLength 0 gives 0");

        String thousand = "\uD55C".repeat(1000);
        byte[] big = new byte[16000];
        checkEquals(16000, Braille.transForward(thousand, big, big.length), "16 per character");

        byte[] small = new byte[8];
        checkEquals(8, Braille.transForward("abc", small, 100),
                "outputLength beyond the array is cut to the array");

        checkEquals(0, Braille.transForward(null, out, 100), "null string gives 0");
        checkEquals(0, Braille.transForward("abc", null, 100), "null output gives 0");
    }

    private static void surrogates() {
        byte[] out = new byte[100];
        Arrays.fill(out, (byte) 0x55);
        // 가, U+1F600 as two surrogates, 나: three characters.
        int n = Braille.transForward("\uAC00\uD83D\uDE00\uB098", out, 100);
        checkEquals(48, n, "a surrogate pair counts as one character");
        checkEquals("A420E300", hex(out, 4), "the emoji is one blank and the text goes on");
    }

    /** Text from a phone or the web survives: each character without braille is one blank. */
    private static void nothingLost() {
        String[][] cases = {
            // input, the text read back
            {"\uC55E \uD83D\uDE00 \uB4A4 text", "\uC55E   \uB4A4 text"},
            {"\uAC00\uD800\uB098", "\uAC00 \uB098"},  // lone high surrogate
            {"\uDC00abc \uAC00", " abc \uAC00"},  // lone low surrogate
            {"\uAC00\uDE00\uD83D\uB098", "\uAC00  \uB098"},  // a pair the wrong way round
            {"a\u0000b \uAC00", "a b \uAC00"},
            {"\uD83D\uDC4D\uD83C\uDFFD ok", "   ok"},  // thumbs up and its skin tone
            {"\u041F\u0440\u0438\u0432\u0435\u0442", "\u041F\u0440\u0438\u0432\u0435\u0442"},
            {"\u3072\u3089\u304C\u306A \u30AB\u30BF\u30AB\u30CA",
             "\u3072\u3089\u304C\u306A \u30AB\u30BF\u30AB\u30CA"},
            {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "\uD55C\uAE00"},  // decomposed 한글
            {"\uFEFF\uAC00\uB098", "\uAC00\uB098"},  // byte-order mark
            // decomposed where that gives KS C 5601 text (\u0180 does not)
            {"caf\u00E9 \uFB01le \u0180 \u00DF \u00C6", "cafe file   \u00DF \u00C6"},
        };
        for (String[] c : cases) {
            byte[] code = forward(c[0]);
            checkEquals(c[1], backward(code, 10 * code.length + 1), "round trip of " + c[0]);
        }
        // A code that has no Unicode form (row 0xC9) reads as U+FFFD; the rest stays.
        byte[] code = {(byte) 0xA4, (byte) 0xD6, (byte) 0xC9, (byte) 0xA1, (byte) 0xE3, 0};
        checkEquals("\uAC00\uFFFD\uB098", backward(code, 64), "one bad code empties nothing");
    }

    private static void grades() {
        Braille.setGrade(0);
        checkEquals("414E44", hex(forward("and"), 3), "grade 0 spells and out");
        Braille.setGrade(5);
        checkEquals("26", hex(forward("and"), 1), "grade 5 acts as grade 1");
        Braille.setGrade(1);
        checkEquals(1, forward("and").length, "grade 1 contracts and");
        Braille.setFormatter(true);
        Braille.setFormatter(false);
        Braille.setCellCount(40);
        Braille.setCellCount(32);
    }

    private static void backwardText() {
        String[] texts = {
            "\uAC00 and", "\uD55C\uAD6D\uC5B4 braille 123.", "\uC810\uC790\uB294 (dots) 6\uAC1C\uC785\uB2C8\uB2E4.",
        };
        for (String text : texts) {
            byte[] code = forward(text);
            checkEquals(text, backward(code, 10 * code.length + 1), "round trip of " + text);
            // Without a zero byte the input ends at the array's end.
            checkEquals(text, backward(Arrays.copyOf(code, code.length), 10 * code.length + 1),
                    "input array without a zero byte: " + text);
        }

        byte[] code = forward("\uAC00\uB098\uB2E4");
        byte[] out = new byte[100];
        checkEquals(6, Braille.transBackward(code, out, 100), "the result counts KS C 5601 bytes");
        checkEquals("\uAC00\uB098\uB2E4", new String(out, 0, zeroAt(out), StandardCharsets.UTF_8),
                "and the array holds UTF-8");

        byte[] tiny = new byte[5];
        Arrays.fill(tiny, (byte) 0x55);
        Braille.transBackward(code, tiny, 100);
        checkEquals("\uAC00", new String(tiny, 0, zeroAt(tiny), StandardCharsets.UTF_8),
                "text that does not fit is cut at a character");

        Arrays.fill(out, (byte) 0x55);
        checkEquals(0, Braille.transBackward(new byte[] {0, 0x41}, out, 100), "zero first gives 0");
        checkEquals(0, (int) out[0], "and an empty string");
        checkEquals(0, Braille.transBackward(new byte[0], out, 100), "empty array gives 0");
        checkEquals(0, Braille.transBackward(null, out, 100), "null input gives 0");
        checkEquals(0, Braille.transBackward(code, null, 100), "null output gives 0");
    }

    private static void display() {
        byte[] code = forward("\uAC00 and"); // A4 20 26: no zero byte in the array
        byte[] terminated = Arrays.copyOf(code, code.length + 1);
        byte[] out = new byte[100];
        checkEquals(5, Braille.transForwardReadDisplay(terminated, out, 100), "display of 가 and");
        checkEquals("$ 0&4", text(out), "English after Hangul between start and end signs");

        Arrays.fill(out, (byte) 0x55);
        checkEquals(5, Braille.transForwardReadDisplay(code, out, 100),
                "display: input array without a zero byte");
        checkEquals("$ 0&4", new String(out, 0, 5, StandardCharsets.ISO_8859_1),
                "display: the input ends at the array's end");
        check(out[5] == 0x55, "display: no terminator added");

        Arrays.fill(out, (byte) 0x55);
        checkEquals(2, Braille.transForwardReadDisplay(terminated, out, 2),
                "display: outputLength 2 gives 2");
        check(out[0] == '$' && out[1] == ' ' && out[2] == 0x55,
                "display: exactly two bytes are written");
        byte[] small = new byte[3];
        checkEquals(3, Braille.transForwardReadDisplay(terminated, small, 100),
                "display: outputLength beyond the array is cut to the array");
        checkEquals("$ 0", text(small), "display: the array holds the first cells");

        Arrays.fill(out, (byte) 0x55);
        checkEquals(0, Braille.transForwardReadDisplay(new byte[] {0, 0x61}, out, 100),
                "display: zero first gives 0");
        checkEquals(0, Braille.transForwardReadDisplay(new byte[0], out, 100),
                "display: empty array gives 0");
        checkEquals(0, Braille.transForwardReadDisplay(terminated, out, 0),
                "display: outputLength 0");
        check(out[0] == 0x55, "display: nothing written for empty input or no room");
        checkEquals(0, Braille.transForwardReadDisplay(null, out, 100), "display: null input");
        checkEquals(0, Braille.transForwardReadDisplay(terminated, null, 100),
                "display: null output");
    }

    /**
     * The lines that word wrap writes for input, with each line break shown as the four characters
     * \r\n; checks that it returns 0.
     */
    private static String wordwrap(byte[] input) {
        byte[] out = new byte[100];
        checkEquals(0, Braille.transForwardReadWordwrap(input, out, out.length),
                "word wrap returns 0 even when it writes text");
        return text(out).replace("\r\n", "\\r\\n");
    }

    private static void wordwrapLines() {
        byte[] code = Arrays.copyOf(forward("\uAC00 and"), 4);
        checkEquals("$ 0&4\\r\\n", wordwrap(code), "word wrap: one line ended by \\r\\n");

        Braille.setCellCount(3);
        checkEquals("ab \\r\\ncd\\r\\n", wordwrap(bytes("ab cd\0")), "3 cells: cut at the blank");
        Braille.setCellCount(32);
        checkEquals("ab cd\\r\\n", wordwrap(bytes("ab cd\0")), "32 cells: one line");

        byte[] endsInBreak = bytes("ab\r\n\0");
        checkEquals("ab\\r\\n", wordwrap(endsInBreak), "a final line break is not a line");
        checkEquals("6162000000", hex(endsInBreak, 5), "and is zeroed in the Java array");
        byte[] noZero = bytes("ab\r\n");
        checkEquals("ab\\r\\n", wordwrap(noZero), "word wrap: input array without a zero byte");
        checkEquals("61620000", hex(noZero, 4), "and its final line break is zeroed too");

        byte[] out = new byte[10];
        Arrays.fill(out, (byte) 0x55);
        checkEquals(0, Braille.transForwardReadWordwrap(bytes("ab cd\0"), out, 3),
                "word wrap: outputLength 3");
        checkEquals("6162205555", hex(out, 5), "word wrap writes exactly outputLength bytes");
        byte[] small = new byte[2];
        Braille.transForwardReadWordwrap(bytes("ab cd\0"), small, 100);
        checkEquals("6162", hex(small, 2), "word wrap: outputLength beyond the array");
        checkEquals(0, Braille.transForwardReadWordwrap(null, out, 10), "word wrap: null input");
        checkEquals(0, Braille.transForwardReadWordwrap(code, null, 10), "word wrap: null output");
    }

    private static void openCloseOpen() {
        Braille.setGrade(0);
        Braille.close();
        byte[] out = new byte[100];
        Arrays.fill(out, (byte) 0x55);
        checkEquals(0, Braille.transForward("and", out, 100), "closed: forward refused");
        check(out[0] == 0x55, "closed: output untouched");
        checkEquals(0, Braille.transBackward(new byte[] {0x26, 0}, out, 100), "closed: backward 0");
        Braille.open();
        checkEquals("26", hex(forward("and"), 1), "open again: option 1 whatever the grade");
        Braille.open();
        checkEquals("26", hex(forward("and"), 1), "open twice");
    }

    /** Four threads translating at once each get their own text's braille and display. */
    private static void fourThreads() throws InterruptedException {
        String[] texts = {"점자는 손끝으로 읽는 글자입니다.", "Braille has 63 cells; 1/2 칸.",
                "\"인용\" 漢字 and the 123", "가나다라 hello world"};
        String[] code = new String[texts.length];
        String[] shown = new String[texts.length];
        for (int k = 0; k < texts.length; k++) {
            code[k] = hex(forward(texts[k]), forward(texts[k]).length);
            shown[k] = display(forward(texts[k]));
        }
        int[] wrong = new int[texts.length];
        Thread[] threads = new Thread[texts.length];
        for (int k = 0; k < texts.length; k++) {
            final int t = k;
            threads[k] = new Thread(() -> {
                for (int i = 0; i < 2000; i++) {
                    byte[] c = forward(texts[t]);
                    if (!hex(c, c.length).equals(code[t]) || !display(c).equals(shown[t])) wrong[t]++;
                }
            });
            threads[k].start();
        }
        for (Thread t : threads) t.join();
        for (int k = 0; k < texts.length; k++)
            checkEquals(0, wrong[k], "thread " + k + " of four: wrong results of 2000");
    }

    private static String display(byte[] code) {
        byte[] in = Arrays.copyOf(code, code.length + 1);
        byte[] out = new byte[8 * in.length + 8];
        int n = Braille.transForwardReadDisplay(in, out, out.length);
        return new String(out, 0, Math.max(n, 0), StandardCharsets.ISO_8859_1);
    }

    public static void main(String[] args) throws InterruptedException {
        revision();
        logLevel();
        Braille.open();
        forwardCounts();
        surrogates();
        nothingLost();
        grades();
        backwardText();
        display();
        wordwrapLines();
        openCloseOpen();
        Braille.setGrade(1);
        fourThreads();
        Braille.close();
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks FAILED");
        System.exit(failures == 0 ? 0 : 1);
    }
}
