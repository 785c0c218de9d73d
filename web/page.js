/* The braille page: the text in the box translated as one types, paragraph by paragraph (a line
 * of the box is a paragraph, translated on its own as the braille tool translates a line). */
(function () {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const ui = {
        page: $("page"),
        text: $("text"),
        cells: $("cells"),
        grade: $("grade"),
        gradeName: $("grade-name"),
        status: $("status"),
        braille: $("braille"),
        dots: $("dots"),
        dotsNote: $("dots-note"),
        row: $("row"),
        place: $("cursor-place"),
        lines: $("lines"),
        linesNote: $("lines-note"),
        back: $("back"),
        download: $("download"),
        brfCells: $("brf-cells"),
        version: $("version"),
        typed: $("typed"),
        readLang: $("read-lang"),
        typedText: $("typed-text"),
        typedStatus: $("typed-status"),
    };

    const GRADE_NAMES = {
        0: ["약자 없이", "uncontracted"],
        1: ["약자 사용", "contracted"],
        2: ["로마자 그대로", "Latin letters as typed"],
    };
    const MIN_CELLS = 10;
    const MAX_CELLS = 200;
    const DOT_CELLS = 2000; // cells the dot view draws at most
    const LIST_LINES = 1000; // display lines the list shows at most
    const BRF_LINES = 25; // lines of a BRF page
    const STATUS_DELAY = 600; // ms without typing before the live region speaks

    let translator = null;
    let cache = new Map(); // paragraph -> its braille, for the current grade and cells
    let doc = null; // the last translation: { text, grade, cells, paragraphs, ... }
    let statusTimer = 0;

    // --- options ------------------------------------------------------------------------
    function grade() {
        const checked = ui.grade.querySelector("input:checked");
        return checked ? Number(checked.value) : 1;
    }

    // The cell count asked for, or null while the field holds no count in range.
    function cellCount() {
        const n = Number(ui.cells.value);
        return Number.isInteger(n) && n >= MIN_CELLS && n <= MAX_CELLS ? n : null;
    }

    // --- translation --------------------------------------------------------------------
    // The library takes no NUL character; it stands for one character that has no braille.
    const clean = (text) => text.replace(/\0/g, "\uFFFD");

    function paragraph(text) {
        let p = cache.get(text);
        if (p) return p;
        const source = clean(text);
        const lines = translator.wrap(source);
        p = {
            text,
            source,
            cells: translator.cells(source),
            cellCount: 0,
            // An empty paragraph is an empty display line, as the tool writes it.
            lines: lines.length ? lines : [""],
            back: translator.back(translator.forward(source)),
            positions: null, // computed when the cursor comes to the paragraph
        };
        p.cellCount = Array.from(p.cells).length;
        if (cache.size > 20000) cache.clear();
        cache.set(text, p);
        return p;
    }

    function positions(p) {
        if (!p.positions) p.positions = translator.positions(p.source, { wrapped: true });
        return p.positions;
    }

    function translate() {
        const text = ui.text.value;
        const g = grade();
        const asked = cellCount();
        // While the field holds no count in range, the last one holds.
        const cells = asked === null ? translator.cellCount : asked;
        if (asked === null) ui.cells.setAttribute("aria-invalid", "true");
        else ui.cells.removeAttribute("aria-invalid");
        if (translator.grade !== g || translator.cellCount !== cells) {
            translator.grade = g;
            translator.cellCount = cells;
            cache = new Map();
        }
        const paragraphs = text.split("\n").map(paragraph);
        const firstLine = [];
        let lineCount = 0;
        for (const p of paragraphs) {
            firstLine.push(lineCount);
            lineCount += p.lines.length;
        }
        return { text, grade: g, cells, paragraphs, firstLine, lineCount };
    }

    // --- the cursor ---------------------------------------------------------------------
    // Code points before a UTF-16 offset of s; and the other way.
    const codePoints = (s, offset) => Array.from(s.slice(0, offset)).length;
    function utf16Offset(s, chars) {
        let offset = 0;
        for (const c of s) {
            if (chars-- <= 0) break;
            offset += c.length;
        }
        return offset;
    }

    // Where the caret is: its paragraph, its character there, and the display cell (line of the
    // whole display, column) where that character's braille starts.
    function cursor(d) {
        const caret = ui.text.selectionStart;
        const before = d.text.slice(0, caret);
        const k = before.split("\n").length - 1;
        const p = d.paragraphs[k];
        const char = codePoints(p.text, caret - (before.lastIndexOf("\n") + 1));
        const pos = positions(p);
        let line;
        let column;
        if (char < pos.cellOfChar.length) {
            [line, column] = pos.cellOfChar[char];
        } else {
            line = p.lines.length - 1;
            column = Array.from(p.lines[line]).length;
        }
        return { paragraph: k, char, line: d.firstLine[k] + line, lineInParagraph: line, column };
    }

    // Moves the caret to character `char` of paragraph k.
    function route(d, k, char) {
        let offset = 0;
        for (let i = 0; i < k; i++) offset += d.paragraphs[i].text.length + 1;
        offset += utf16Offset(d.paragraphs[k].text, char);
        ui.text.focus();
        ui.text.setSelectionRange(offset, offset);
        showCursor();
    }

    // --- drawing ------------------------------------------------------------------------
    // A cell as its six dots (dots 1-3 down the left, 4-6 down the right).
    function dotCell(ch, extra) {
        const cell = document.createElement("span");
        cell.className = "cell" + (extra ? " " + extra : "");
        const code = ch.codePointAt(0);
        const bits = code >= 0x2800 && code <= 0x28ff ? code - 0x2800 : 0;
        if (!(code >= 0x2800 && code <= 0x28ff)) cell.classList.add("control");
        for (const dot of [1, 4, 2, 5, 3, 6]) {
            const d = document.createElement("i");
            if (bits & (1 << (dot - 1))) d.className = "on";
            cell.appendChild(d);
        }
        return cell;
    }

    // Each view is drawn again only when what it shows changed: typing in a long text changes
    // one paragraph.
    const drawn = { dots: null, lines: null };

    // One span for each paragraph, its text from textOf(paragraph) and its class from
    // classOf(paragraph); only the spans of paragraphs that changed are written.
    function drawParagraphs(container, d, textOf, classOf) {
        const spans = container.children;
        const last = d.paragraphs.length - 1;
        d.paragraphs.forEach((p, i) => {
            let span = spans[i];
            if (!span) span = container.appendChild(document.createElement("span"));
            // A paragraph's translation is one object for as long as the options hold.
            if (span.paragraph === p && span.last === (i === last)) return;
            span.paragraph = p;
            span.last = i === last;
            span.textContent = textOf(p) + (i < last ? "\n" : "");
            span.className = classOf(p);
        });
        while (spans.length > d.paragraphs.length) container.lastChild.remove();
    }

    const drawBraille = (d) =>
        drawParagraphs(
            ui.braille,
            d,
            (p) => p.cells,
            () => "",
        );

    // The text read back; a paragraph that reads back otherwise than it was written is marked.
    const drawBack = (d) =>
        drawParagraphs(
            ui.back,
            d,
            (p) => p.back,
            (p) => (p.back !== p.text ? "differs" : ""),
        );

    function drawDots(d) {
        // The paragraphs' cells up to DOT_CELLS of them.
        const shownCells = [];
        let left = DOT_CELLS;
        let total = 0;
        for (const p of d.paragraphs) {
            total += p.cellCount;
            if (left > 0) shownCells.push(Array.from(p.cells).slice(0, left).join(""));
            left -= p.cellCount;
        }
        const key = shownCells.join("\n");
        if (key !== drawn.dots) {
            drawn.dots = key;
            const frag = document.createDocumentFragment();
            for (const cells of shownCells) {
                const line = document.createElement("div");
                line.className = "dot-line";
                for (const ch of cells) line.appendChild(dotCell(ch));
                frag.appendChild(line);
            }
            ui.dots.replaceChildren(frag);
        }
        ui.dotsNote.hidden = total <= DOT_CELLS;
        bilingual(
            ui.dotsNote,
            `처음 ${DOT_CELLS}칸만 보입니다.`,
            `The first ${DOT_CELLS} cells are drawn.`,
        );
    }

    function drawLines(d) {
        const lines = [];
        for (const p of d.paragraphs) {
            for (const line of p.lines) if (lines.length < LIST_LINES) lines.push(line);
            if (lines.length >= LIST_LINES) break;
        }
        const key = lines.join("\n");
        if (key !== drawn.lines) {
            drawn.lines = key;
            const frag = document.createDocumentFragment();
            for (const line of lines) {
                const li = document.createElement("li");
                li.textContent = line;
                frag.appendChild(li);
            }
            ui.lines.replaceChildren(frag);
        }
        ui.linesNote.hidden = d.lineCount <= LIST_LINES;
        bilingual(
            ui.linesNote,
            `${d.lineCount}줄 가운데 처음 ${LIST_LINES}줄`,
            `The first ${LIST_LINES} of ${d.lineCount} lines`,
        );
    }

    // The display row: the cursor's line as the display's cells, the cursor's cell marked. It
    // is drawn again only when the translation or the cursor's cell changed.
    let shown = null;
    function showCursor() {
        const d = doc;
        // Before the first translation, or while one of a changed text is pending.
        if (!d || d.text !== ui.text.value) return;
        const c = cursor(d);
        if (shown && shown.d === d && shown.line === c.line && shown.column === c.column) return;
        shown = { d, line: c.line, column: c.column, paragraph: c.paragraph };
        const p = d.paragraphs[c.paragraph];
        const cells = Array.from(p.lines[c.lineInParagraph]);
        const width = Math.max(d.cells, cells.length, c.column + 1);
        const map = positions(p).charOfCell[c.lineInParagraph] || [];
        shown.map = map;
        const frag = document.createDocumentFragment();
        for (let j = 0; j < width; j++) {
            const extra = [];
            if (j >= d.cells) extra.push("outside");
            if (j === c.column) extra.push("cursor");
            if (j < map.length) extra.push("routable");
            const cell = dotCell(j < cells.length ? cells[j] : "\u2800", extra.join(" "));
            cell.dataset.column = j;
            frag.appendChild(cell);
        }
        ui.row.replaceChildren(frag);
        ui.row.dataset.line = c.line;
        ui.row.dataset.column = c.column;
        bilingual(
            ui.place,
            `커서: ${c.line + 1}줄 ${c.column + 1}칸 (전체 ${d.lineCount}줄)`,
            `Cursor: line ${c.line + 1} of ${d.lineCount}, cell ${c.column + 1}`,
        );
        for (const li of ui.lines.querySelectorAll("[aria-current]"))
            li.removeAttribute("aria-current");
        const li = ui.lines.children[c.line];
        if (li) {
            li.setAttribute("aria-current", "true");
            // The list scrolls to the cursor's line; the page does not move.
            const top = li.offsetTop;
            if (
                top < ui.lines.scrollTop ||
                top + li.offsetHeight > ui.lines.scrollTop + ui.lines.clientHeight
            ) {
                ui.lines.scrollTop = top - ui.lines.clientHeight / 2;
            }
        }
    }

    // A message in Korean, then in English marked as such.
    function bilingual(element, ko, en) {
        const span = document.createElement("span");
        span.lang = "en";
        span.textContent = en;
        element.replaceChildren(ko + " · ", span);
    }
    const say = (ko, en) => bilingual(ui.status, ko, en);

    function announce(d) {
        clearTimeout(statusTimer);
        statusTimer = setTimeout(() => {
            const cells = d.paragraphs.reduce((n, p) => n + p.cellCount, 0);
            const differ = d.paragraphs.filter((p) => p.back !== p.text).length;
            const [ko, en] = GRADE_NAMES[d.grade];
            const plural = differ > 1 ? "s" : "";
            say(
                `${ko}: 점자 ${cells}칸, ${d.cells}칸 디스플레이 ${d.lineCount}줄. ` +
                    (differ
                        ? `다시 읽은 글이 ${differ}문단에서 원문과 다릅니다.`
                        : "다시 읽은 글이 원문과 같습니다."),
                `${en[0].toUpperCase() + en.slice(1)}: ${cells} cells, ` +
                    `${d.lineCount} line${d.lineCount > 1 ? "s" : ""} of ${d.cells} cells. ` +
                    (differ
                        ? `Read back differs in ${differ} paragraph${plural}.`
                        : "Read back matches the text."),
            );
        }, STATUS_DELAY);
    }

    function render() {
        let d;
        try {
            d = translate();
        } catch (e) {
            say("번역하지 못했습니다.", `Translation failed: ${e.message}`);
            return;
        }
        const [ko, en] = GRADE_NAMES[d.grade];
        bilingual(ui.gradeName, ko, en);
        ui.brfCells.textContent = d.cells;
        if (!doc || doc.text !== d.text || doc.grade !== d.grade || doc.cells !== d.cells) {
            doc = d;
            drawBraille(d);
            drawBack(d);
            drawDots(d);
            drawLines(d);
            announce(d);
        }
        showCursor();
        ui.page.dataset.state = "ready";
    }

    // --- BRF ----------------------------------------------------------------------------
    // A display cell as a BRF character: upper case 0x20-0x5F; the separator and control bytes
    // as blanks.
    function brfCell(c) {
        if (c >= 0x60 && c <= 0x7e) return String.fromCharCode(c - 0x20);
        if (c >= 0x20 && c <= 0x5f) return String.fromCharCode(c);
        return " ";
    }

    // The text as BRF: lines of the display's cells, trailing blanks dropped, a line wider than
    // the page continued on the next, each ended by CR LF; pages of BRF_LINES lines, each ended
    // by a form feed.
    function brf(d) {
        const out = [];
        let onPage = 0;
        const put = (line) => {
            out.push(line, "\r\n");
            if (++onPage >= BRF_LINES) {
                out.push("\f");
                onPage = 0;
            }
        };
        for (const p of d.paragraphs) {
            const lines = translator.wrap(p.source, { ascii: true });
            for (const line of lines.length ? lines : [""]) {
                const cells = Array.from(line, (ch) => brfCell(ch.charCodeAt(0)))
                    .join("")
                    .replace(/ +$/, "");
                let from = 0;
                do {
                    put(cells.slice(from, from + d.cells));
                    from += d.cells;
                } while (from < cells.length);
            }
        }
        if (onPage > 0) out.push("\f");
        return out.join("");
    }

    function download(event) {
        if (!doc) {
            event.preventDefault();
            return;
        }
        if (ui.download.href.startsWith("blob:")) URL.revokeObjectURL(ui.download.href);
        const bytes = Uint8Array.from(brf(doc), (ch) => ch.charCodeAt(0));
        ui.download.href = URL.createObjectURL(new Blob([bytes], { type: "application/x-brf" }));
    }

    // --- typing braille -----------------------------------------------------------------
    // The second box holds cells only, typed on six keys as on a braille keyboard, pasted, or
    // edited with Backspace and Enter; below it, the text they read as (readCells, line by line
    // as the library reads them).

    // The keys of the dots, by their place on the keyboard (KeyboardEvent.code), whatever the
    // layout or input method.
    const DOT_KEYS = { KeyF: 1, KeyD: 2, KeyS: 3, KeyJ: 4, KeyK: 5, KeyL: 6 };
    const BLANK_CELL = "\u2800";
    const SEPARATOR = "\u28c0";

    let reader = null; // a translator of its own, so that the first box's cache stays valid
    let toUnicode = null; // lib.toUnicode
    const held = new Set(); // dot keys down
    let chord = 0; // the dots of the keys pressed since the chord began
    let readOptions = ""; // the grade and language readCache was filled for
    let readCache = new Map(); // a line of cells -> its text
    let typedTimer = 0;

    function readLang() {
        const checked = ui.readLang.querySelector("input:checked");
        return checked ? checked.value : "auto";
    }

    // Text as cells: Unicode braille and the separator kept, braille ASCII (either case, the
    // separator 0x7F) as Unicode braille, line breaks as "\n"; any other character is left out
    // and counted.
    function asCells(text) {
        let cells = "";
        let dropped = 0;
        for (const ch of text.replace(/\r\n?/g, "\n")) {
            const c = ch.codePointAt(0);
            if (ch === "\n" || (c >= 0x2800 && c <= 0x283f) || ch === SEPARATOR) cells += ch;
            else if (c >= 0x20 && c <= 0x7f) cells += toUnicode(ch);
            else dropped++;
        }
        return { cells, dropped };
    }
    const onlyCells = (text) => !/[^\u2800-\u283f\u28c0\n]/.test(text);

    // Puts cells in place of the selection, the caret after them.
    function writeCells(cells, dropped) {
        const box = ui.typed;
        box.setRangeText(cells, box.selectionStart, box.selectionEnd, "end");
        readTyped(dropped);
    }

    function typedKeyDown(e) {
        // Shortcuts (paste, select all, undo) keep their meaning.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        const dot = DOT_KEYS[e.code];
        if (dot) {
            e.preventDefault();
            if (!e.repeat) {
                held.add(e.code);
                chord |= 1 << (dot - 1);
            }
        } else if (e.code === "Space" || e.key === " ") {
            e.preventDefault();
            if (!held.size) writeCells(BLANK_CELL, 0);
        } else if (e.key.length === 1) {
            // Any other character key types nothing: the box holds cells. Backspace, Enter,
            // the arrows and Tab do what they do in any text box.
            e.preventDefault();
        }
    }

    // A chord is one cell, written when the last of its keys is released.
    function typedKeyUp(e) {
        if (!DOT_KEYS[e.code]) return;
        e.preventDefault();
        held.delete(e.code);
        if (!held.size && chord) {
            const cell = String.fromCharCode(0x2800 + chord);
            chord = 0;
            writeCells(cell, 0);
        }
    }

    function dropChord() {
        held.clear();
        chord = 0;
    }

    // Pasted text as cells (braille ASCII turned into Unicode braille).
    function typedPaste(e) {
        const data = e.clipboardData && e.clipboardData.getData("text/plain");
        if (!data) return;
        e.preventDefault();
        const { cells, dropped } = asCells(data);
        writeCells(cells, dropped);
    }

    // Whatever else changed the box (Backspace, Enter, a drop, an input method): characters
    // that are no cells are turned into cells or left out, the caret kept in its place.
    function typedInput(e) {
        if (e.isComposing) return;
        const box = ui.typed;
        let dropped = 0;
        if (!onlyCells(box.value)) {
            const caret = asCells(box.value.slice(0, box.selectionEnd)).cells.length;
            const all = asCells(box.value);
            box.value = all.cells;
            box.setSelectionRange(caret, caret);
            dropped = all.dropped;
        }
        readTyped(dropped);
    }

    // The text of the typed cells, read line by line (as readCells reads them) with a cache
    // for the current grade and language; the live region says the caret's line after a pause.
    function readTyped(dropped) {
        const lang = readLang();
        const options = `${grade()} ${lang}`;
        if (options !== readOptions) {
            reader.grade = grade();
            readOptions = options;
            readCache = new Map();
        }
        const value = ui.typed.value;
        let texts;
        try {
            texts = value.split("\n").map((line) => {
                let text = readCache.get(line);
                if (text === undefined) {
                    text = reader.readCells(line, lang);
                    if (readCache.size > 20000) readCache.clear();
                    readCache.set(line, text);
                }
                return text;
            });
        } catch (e) {
            const why = `The cells could not be read: ${e.message}`;
            bilingual(ui.typedStatus, "읽지 못했습니다.", why);
            return;
        }
        ui.typedText.textContent = texts.join("\n");
        const line = value.slice(0, ui.typed.selectionEnd).split("\n").length - 1;
        announceTyped(texts[line], lang, dropped || 0);
    }

    function announceTyped(text, lang, dropped) {
        clearTimeout(typedTimer);
        typedTimer = setTimeout(() => {
            const parts = [];
            if (text) {
                // The text in the language it was read in (auto: the page's).
                const said = document.createElement("span");
                said.className = "said";
                if (lang !== "auto") said.lang = lang;
                said.textContent = text;
                const en = document.createElement("span");
                en.lang = "en";
                en.textContent = "Read as";
                parts.push("읽은 글 · ", en, ": ", said);
            } else {
                const en = document.createElement("span");
                en.lang = "en";
                en.textContent = "Empty line";
                parts.push("빈 줄 · ", en);
            }
            if (dropped) {
                const en = document.createElement("span");
                en.lang = "en";
                const plural = dropped > 1 ? "s" : "";
                en.textContent = `left out ${dropped} character${plural} of no cell`;
                parts.push(` (점자가 아닌 글자 ${dropped}개는 뺐습니다 · `, en, ")");
            }
            ui.typedStatus.replaceChildren(...parts);
        }, STATUS_DELAY);
    }

    // --- start --------------------------------------------------------------------------
    // A render runs at the next frame; after one that took long (a paragraph of many thousand
    // characters), only once typing pauses, so that the box keeps up with the keys.
    const SLOW_RENDER = 50; // ms
    const TYPING_PAUSE = 250; // ms
    let pending = false;
    let timer = 0;
    let lastCost = 0;
    function run() {
        pending = false;
        const start = performance.now();
        render();
        lastCost = performance.now() - start;
    }
    function schedule() {
        ui.page.dataset.state = "busy";
        if (lastCost > SLOW_RENDER) {
            clearTimeout(timer);
            pending = true;
            timer = setTimeout(run, TYPING_PAUSE);
        } else if (!pending) {
            pending = true;
            requestAnimationFrame(run);
        }
    }

    LibBraille.load()
        .then((lib) => {
            lib.setLogLevel(lib.LOG.WARN);
            translator = lib.translator({ grade: grade(), cells: cellCount() || 32 });
            ui.version.textContent = lib.version;
            ui.text.disabled = false;
            ui.text.addEventListener("input", schedule);
            ui.grade.addEventListener("change", schedule);
            ui.cells.addEventListener("input", schedule);
            for (const ev of ["keyup", "click", "select", "focus"])
                ui.text.addEventListener(ev, () => doc && showCursor());
            document.addEventListener("selectionchange", () => {
                if (document.activeElement === ui.text && doc) showCursor();
            });
            ui.download.addEventListener("click", download);
            // Routing: a cell of the row moves the caret to the character of its braille.
            ui.row.addEventListener("click", (e) => {
                const cell = e.target.closest(".cell.routable");
                if (cell && shown)
                    route(shown.d, shown.paragraph, shown.map[Number(cell.dataset.column)]);
            });
            reader = lib.translator({ grade: grade() });
            toUnicode = lib.toUnicode;
            ui.typed.disabled = false;
            ui.typed.addEventListener("keydown", typedKeyDown);
            ui.typed.addEventListener("keyup", typedKeyUp);
            ui.typed.addEventListener("blur", dropChord);
            ui.typed.addEventListener("paste", typedPaste);
            ui.typed.addEventListener("input", typedInput);
            ui.typed.addEventListener("compositionend", typedInput);
            ui.readLang.addEventListener("change", () => readTyped(0));
            ui.grade.addEventListener("change", () => readTyped(0));
            // A reloaded page may get the box's cells back from the browser.
            if (ui.typed.value) typedInput({});
            ui.download.addEventListener("keydown", (e) => {
                if (e.key === " ") {
                    e.preventDefault();
                    ui.download.click();
                }
            });
            if (!ui.text.value)
                ui.text.value = "점자는 손끝으로 읽는 글자입니다. Braille is read by touch.";
            render();
            say("준비되었습니다.", "Ready.");
            announce(doc);
            ui.text.focus();
        })
        .catch((e) => {
            ui.page.dataset.state = "failed";
            say("번역기를 불러오지 못했습니다.", `The translator did not load: ${e.message}`);
        });

    // For tests: whether the page shows what the box and the options now hold.
    window.braillePage = {
        ready: () =>
            !pending &&
            !!doc &&
            doc.text === ui.text.value &&
            doc.grade === grade() &&
            doc.cells === (cellCount() === null ? translator.cellCount : cellCount()),
        brf: () => (doc ? brf(doc) : ""),
    };
})();
