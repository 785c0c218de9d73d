/* libbraille in JavaScript: a thin module over the library's reentrant interface, compiled to
 * WebAssembly (libbraille-wasm.wasm, loaded by libbraille-wasm.js; tools/build-web.sh builds
 * both).
 *
 *     const lib = await LibBraille.load();
 *     const t = lib.translator({ grade: 1, cells: 40 });
 *     t.cells("점자");          // "⠨⠎⠢⠨"
 *     t.wrap("...");            // the display lines, in Unicode braille
 *     t.readCells("⠨⠎⠢⠨");      // "점자": display cells read back as text
 *     t.free();
 *
 * In a page, load libbraille-wasm.js and this file with classic <script> tags; in Node,
 * require() this file. Texts are JavaScript strings; a character is a code point (a surrogate
 * pair counts once), which is how position maps count. */
(function (root, factory) {
    if (typeof module === "object" && module.exports) {
        module.exports = factory(root, require);
    } else {
        root.LibBraille = factory(root, null);
    }
})(typeof self !== "undefined" ? self : this, function (root, nodeRequire) {
    "use strict";

    const INT_MAX = 2147483647;
    const POSITIONS_WRAPPED = 1;
    // The languages of readCells: how a line that no English start sign marks is read.
    const LANGUAGES = { auto: 0, ko: 1, en: 2 };

    // Priorities of the library's log lines (braille_set_log_level).
    const LOG = { VERBOSE: 2, DEBUG: 3, INFO: 4, WARN: 5, ERROR: 6, SILENT: 8 };

    const ERRORS = {
        "-1": [RangeError, "invalid argument"],
        "-2": [RangeError, "the text is not well-formed UTF-8 or holds a NUL character"],
        "-3": [RangeError, "the braille code holds a zero byte"],
        "-4": [Error, "out of memory"],
        "-5": [RangeError, "the input or its result is too long"],
        "-6": [Error, "stopped"],
        "-7": [RangeError, "the cells hold a character that is no cell"],
    };

    class BrailleError extends Error {}

    function check(result, name) {
        if (result >= 0) return result;
        const [Kind, message] = ERRORS[result] || [Error, "unknown error"];
        const e = new Kind(`${name}: ${message} (${result})`);
        e.code = result;
        throw e;
    }

    const encoder = new TextEncoder();
    const decoder = new TextDecoder("utf-8");

    function textBytes(text) {
        if (typeof text !== "string") {
            throw new TypeError(`text must be a string, not ${typeof text}`);
        }
        const nul = text.indexOf("\0");
        if (nul >= 0) throw new RangeError(`text holds a NUL character at index ${nul}`);
        // A lone surrogate becomes U+FFFD: one character either way.
        return encoder.encode(text);
    }

    function codeBytes(code) {
        if (!(code instanceof Uint8Array)) {
            throw new TypeError("braille code must be a Uint8Array");
        }
        const zero = code.indexOf(0);
        if (zero >= 0) throw new RangeError(`braille code holds a zero byte at index ${zero}`);
        return code;
    }

    function asciiBytes(display) {
        const bytes = new Uint8Array(display.length);
        for (let i = 0; i < display.length; i++) {
            const c = display.charCodeAt(i);
            if (c > 0x7f) {
                throw new RangeError(`display text holds a non-ASCII character at ${i}`);
            }
            bytes[i] = c;
        }
        return bytes;
    }

    function option(value, name, low, high) {
        if (!Number.isInteger(value) || value < low || value > high) {
            throw new RangeError(`${name} must be an integer ${low}..${high}, not ${value}`);
        }
        return value;
    }

    // Lines of CR LF-ended text.
    function lines(text) {
        if (text && !text.endsWith("\r\n")) {
            throw new BrailleError("braille_wrap: the last line has no CR LF");
        }
        return text ? text.slice(0, -2).split("\r\n") : [];
    }

    function bindings(M) {
        const heap = () => M.HEAPU8;

        // Copies bytes into the module's memory; free() the pointer after use.
        function put(bytes) {
            const p = M._malloc(bytes.length + 1);
            if (!p) throw new Error("out of memory");
            heap().set(bytes, p);
            heap()[p + bytes.length] = 0;
            return p;
        }

        // The bytes a call writes (call(..., out, size), snprintf-like): a first call into a
        // buffer of guess bytes, a second one into a buffer of the reported length.
        function sized(name, call, guess) {
            let size = guess + 1;
            let out = M._malloc(size);
            try {
                if (!out) throw new Error("out of memory");
                const n = check(call(out, size), name);
                if (n >= size) {
                    M._free(out);
                    size = n + 1;
                    out = M._malloc(size);
                    if (!out) throw new Error("out of memory");
                    const again = check(call(out, size), name);
                    if (again !== n) {
                        throw new BrailleError(
                            `${name}: the result changed length (${n}, ${again})`,
                        );
                    }
                }
                return heap().slice(out, out + n);
            } finally {
                M._free(out);
            }
        }

        // A call on bytes copied in: fn(pointer, length).
        function withBytes(bytes, fn) {
            const p = put(bytes);
            try {
                return fn(p, bytes.length);
            } finally {
                M._free(p);
            }
        }

        function unicode(display) {
            return decoder.decode(
                withBytes(display, (p, n) =>
                    sized("braille_to_unicode", (o, s) => M._braille_to_unicode(p, n, o, s), 3 * n),
                ),
            );
        }

        const ascii = (bytes) => String.fromCharCode.apply(null, bytes);
        function asciiString(bytes) {
            let s = "";
            for (let i = 0; i < bytes.length; i += 8192) s += ascii(bytes.subarray(i, i + 8192));
            return s;
        }

        const registry =
            typeof FinalizationRegistry === "function"
                ? new FinalizationRegistry((handle) => M._braille_free(handle))
                : null;

        // One translation handle with its own options: grade (0 uncontracted, 1 contracted,
        // 2 Latin letters copied as they are) and cells, the cells of a display line.
        class Translator {
            constructor(options = {}) {
                const grade = option(
                    options.grade === undefined ? 1 : options.grade,
                    "grade",
                    0,
                    2,
                );
                const cells = option(
                    options.cells === undefined ? 32 : options.cells,
                    "cells",
                    1,
                    INT_MAX,
                );
                this._handle = M._braille_new();
                if (!this._handle) throw new Error("braille_new: out of memory");
                if (registry) registry.register(this, this._handle, this);
                this.grade = grade;
                this.cellCount = cells;
            }

            // Frees the handle; later calls throw.
            free() {
                if (this._handle) {
                    if (registry) registry.unregister(this);
                    M._braille_free(this._handle);
                    this._handle = 0;
                }
            }

            _live() {
                if (!this._handle) throw new BrailleError("the translator was freed");
                return this._handle;
            }

            get grade() {
                return this._grade;
            }
            set grade(grade) {
                option(grade, "grade", 0, 2);
                check(M._braille_set_grade(this._live(), grade), "braille_set_grade");
                this._grade = grade;
            }
            // The cells of a display line, for wrap() and positions({ wrapped: true }).
            get cellCount() {
                return this._cells;
            }
            set cellCount(cells) {
                option(cells, "cells", 1, INT_MAX);
                check(M._braille_set_cells(this._live(), cells), "braille_set_cells");
                this._cells = cells;
            }

            _forward(text) {
                const h = this._live();
                return withBytes(textBytes(text), (p, n) =>
                    sized(
                        "braille_forward",
                        (o, s) => M._braille_forward(h, p, n, o, s),
                        2 * n + 16,
                    ),
                );
            }
            _code(name, fn, code, guess) {
                const h = this._live();
                return withBytes(code, (p, n) =>
                    sized(name, (o, s) => fn(h, p, n, o, s), guess(n)),
                );
            }
            _display(code) {
                return this._code("braille_display", M._braille_display, code, (n) => 2 * n + 16);
            }
            _wrap(code) {
                return this._code("braille_wrap", M._braille_wrap, code, (n) => 2 * n + 16);
            }

            // The braille code of text: a Uint8Array, never holding a zero byte.
            forward(text) {
                return this._forward(text);
            }
            // The text of braille code (a Uint8Array).
            back(code) {
                const bytes = codeBytes(code);
                return decoder.decode(
                    this._code("braille_backward", M._braille_backward, bytes, (n) => 3 * n + 16),
                );
            }
            // The display text of braille code: braille ASCII, one character per cell.
            display(code) {
                return asciiString(this._display(codeBytes(code)));
            }
            // The display text of text, in braille ASCII: display(forward(text)).
            ascii(text) {
                return asciiString(this._display(this._forward(text)));
            }
            // The display cells of text in Unicode braille (U+2800-U+283F).
            cells(text) {
                return unicode(this._display(this._forward(text)));
            }
            // The display lines of text, each at most cellCount cells and the blank it breaks at:
            // Unicode braille, or braille ASCII with { ascii: true }. Empty text gives no line.
            wrap(text, options = {}) {
                const wrapped = this._wrap(this._forward(text));
                return lines(options.ascii ? asciiString(wrapped) : unicode(wrapped));
            }
            // The text of display cells: a string of Unicode braille (U+2800-U+283F), braille
            // ASCII in either case and the separator (U+28C0 or U+007F), mixed freely; control
            // characters are kept and each line is read on its own, at this translator's grade.
            // lang says how a line that no English start sign marks is read: "auto" (by its
            // cells), "ko" or "en".
            readCells(cells, lang = "auto") {
                if (typeof lang !== "string") {
                    throw new TypeError(`lang must be a string, not ${typeof lang}`);
                }
                if (!Object.prototype.hasOwnProperty.call(LANGUAGES, lang)) {
                    throw new RangeError(`lang must be "auto", "ko" or "en", not "${lang}"`);
                }
                if (typeof cells !== "string") {
                    throw new TypeError(`cells must be a string, not ${typeof cells}`);
                }
                const h = this._live();
                const language = LANGUAGES[lang];
                // A lone surrogate becomes U+FFFD, which is no cell.
                const bytes = encoder.encode(cells);
                return decoder.decode(
                    withBytes(bytes, (p, n) =>
                        sized(
                            "braille_read_cells",
                            (o, s) => M._braille_read_cells(h, p, n, language, o, s),
                            2 * n + 16,
                        ),
                    ),
                );
            }
            // Position maps for cursor routing, characters counted as code points:
            // { cellOfChar, charOfCell } between text and cells(text) (Int32Arrays); with
            // { wrapped: true } between text and the lines of wrap(text): cellOfChar[i] is
            // [line, column] of the cell where character i's braille starts (a character that
            // gives no cells: the next braille's, or the end of the last line), charOfCell[k]
            // the characters of line k's cells.
            positions(text, options = {}) {
                const h = this._live();
                const bytes = textBytes(text);
                const chars = Array.from(text).length;
                const flags = options.wrapped ? POSITIONS_WRAPPED : 0;
                const result = withBytes(bytes, (p, n) => {
                    let cells = 2 * n + 16;
                    for (;;) {
                        const cellOfChar = M._malloc(4 * Math.max(chars, 1));
                        const charOfCell = M._malloc(4 * Math.max(cells, 1));
                        try {
                            if (!cellOfChar || !charOfCell) throw new Error("out of memory");
                            const m = check(
                                M._braille_positions(
                                    h,
                                    p,
                                    n,
                                    flags,
                                    cellOfChar,
                                    chars,
                                    charOfCell,
                                    cells,
                                ),
                                "braille_positions",
                            );
                            if (m <= cells) {
                                const ints = (q, k) =>
                                    new Int32Array(M.HEAPU8.buffer, q, k).slice();
                                return {
                                    m,
                                    cellOfChar: ints(cellOfChar, chars),
                                    charOfCell: ints(charOfCell, m),
                                };
                            }
                            cells = m;
                        } finally {
                            M._free(cellOfChar);
                            M._free(charOfCell);
                        }
                    }
                });
                if (!options.wrapped) {
                    return { cellOfChar: result.cellOfChar, charOfCell: result.charOfCell };
                }
                const display = asciiString(this._wrap(this._forward(text)));
                if (display.length !== result.m) {
                    throw new BrailleError(
                        `braille_positions: ${result.m} cells, braille_wrap ${display.length}`,
                    );
                }
                return wrappedPositions(lines(display), result.cellOfChar, result.charOfCell);
            }
        }

        return { Translator, unicode, asciiBytes };
    }

    // Offsets into the CR LF-separated wrap output as [line, column], and per-line maps.
    function wrappedPositions(lineList, cellOfChar, charOfCell) {
        const starts = [];
        let offset = 0;
        for (const line of lineList) {
            starts.push(offset);
            offset += line.length + 2;
        }
        function place(cell) {
            if (!lineList.length) return [0, 0];
            let lo = 0;
            let hi = starts.length - 1;
            while (lo < hi) {
                const mid = (lo + hi + 1) >> 1;
                if (starts[mid] <= cell) lo = mid;
                else hi = mid - 1;
            }
            return [lo, Math.min(cell - starts[lo], lineList[lo].length)];
        }
        return {
            cellOfChar: Array.from(cellOfChar, place),
            charOfCell: lineList.map((line, k) =>
                charOfCell.slice(starts[k], starts[k] + line.length),
            ),
        };
    }

    function scriptBase() {
        const s = root.document && root.document.currentScript;
        return s && s.src ? s.src.replace(/[^/]*$/, "") : "";
    }
    const BASE = scriptBase();

    // A classic script, loaded once (a page opened from file:// may load no other way).
    function loadScript(url) {
        return new Promise((resolve, reject) => {
            const s = root.document.createElement("script");
            s.src = url;
            s.onload = resolve;
            s.onerror = () => reject(new Error(`cannot load ${url}`));
            root.document.head.appendChild(s);
        });
    }

    function base64Bytes(text) {
        const raw = root.atob(text);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
        return bytes;
    }

    // Where the compiled library comes from: Node reads the .wasm file beside this one; a page
    // fetches it, or, opened from file:// (where browsers fetch nothing), takes the copy that
    // libbraille-wasm-inline.js holds.
    async function wasmOptions(options) {
        if (options.wasmBinary) return { wasmBinary: options.wasmBinary };
        if (nodeRequire) {
            const path = nodeRequire("path");
            const file = options.wasmPath || path.join(__dirname, "libbraille-wasm.wasm");
            return { wasmBinary: nodeRequire("fs").readFileSync(file) };
        }
        if (root.location && root.location.protocol === "file:") {
            if (!root.LIBBRAILLE_WASM) await loadScript(BASE + "libbraille-wasm-inline.js");
            return { wasmBinary: base64Bytes(root.LIBBRAILLE_WASM) };
        }
        return {
            locateFile: (name) =>
                options.wasmUrl && name.endsWith(".wasm") ? options.wasmUrl : BASE + name,
        };
    }

    async function factory() {
        if (nodeRequire) return nodeRequire("./libbraille-wasm.js");
        if (typeof root.createLibbrailleWasm !== "function")
            await loadScript(BASE + "libbraille-wasm.js");
        return root.createLibbrailleWasm;
    }

    // The library, ready: { version, translator(options), toUnicode(display), setLogLevel(level),
    // LOG }. options: wasmBinary (the module's bytes), wasmUrl or wasmPath (where they are).
    async function load(options = {}) {
        const create = await factory();
        const M = await create(
            Object.assign(await wasmOptions(options), {
                printErr: options.printErr || ((line) => console.warn(line)),
            }),
        );
        const { Translator, unicode, asciiBytes: toBytes } = bindings(M);
        return {
            version: M.UTF8ToString(M._braille_version()),
            LOG,
            translator: (opts) => new Translator(opts),
            // Display text (braille ASCII) as Unicode braille, one character per cell.
            toUnicode: (display) => unicode(toBytes(display)),
            // The least priority of the library's log lines (printErr) that are written; the
            // priority before.
            setLogLevel: (level) => {
                option(level, "level", LOG.VERBOSE, LOG.SILENT);
                return check(M._braille_set_log_level(level), "braille_set_log_level");
            },
        };
    }

    return { load, LOG, BrailleError };
});
