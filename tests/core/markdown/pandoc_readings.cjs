// R Markdown paragraphs formatted by tovrin in several wrap modes: each
// output must render to the same HTML as its input under pandoc (the reader
// of .Rmd and .qmd files), and formatting the output again must change
// nothing. The paragraphs are the cases where pandoc reads a line break, an
// escape or a blank differently from CommonMark, and paragraphs made by a
// fixed pseudo-random mix of words and pandoc-sensitive tokens (emphasis
// runs, dashes, example-list markers, citations, super- and subscripts,
// attributes, math) with line breaks between some of them. Every line starts
// with a plain word, so that no paragraph starts a block of its own.
//
// All paragraphs go into one document, between separator paragraphs, so that
// pandoc runs once per mode. Renderings are compared after white space is
// normalised as md-same does (a no-break space counts as white space).
//
// Usage: node pandoc_readings.cjs TOVRIN [COUNT]
// Exit status: 0 every paragraph kept, 1 a difference, 77 skipped (no pandoc).
'use strict';

const childProcess = require('child_process');

const SKIP = 77;
const tovrin = process.argv[2];
const generatedCount = Number(process.argv[3] || 150);
const MODES = ['none', 'paragraph', 'sentence', '12', '20', '30', 'sentence:16'];

const CASES = [
    'Test files match test* before the helpers under R/* load.',
    'Files matching test*\nrun first, and R/* last.',
    'a (_\nb_) c and x **bold**\nand *it*\ny',
    '--- https://example.com/a/long/path/to/the/quotation/source',
    '-- - https://example.com/a/long/path/to/the/quotation/source',
    'A.\nSmith wrote this.',
    '(1)\nfoo bar',
    '(@)\nfoo bar',
    'Fixed in core. (@ann) Then more. Thanks @bob. And @carol) too.',
    'As (@good) shows, examples number across the document.',
    '![A plot of the data](plot.png) {#fig-plot}',
    'See ![icon](icon.png)  {.small} and ![x](y.png){ .wide }\nhere.',
    'Intro\n~ not a definition here',
];

const TOKENS = [
    '*', '**', '***', '_', '__', 'test*', 'R/*', 'a*b', '*x', 'y*', '_x', 'y_', '(_', '_)', 'foo_bar', '*emph*',
    '**strong**', '---', '--', '-', '+', '(@)', '(@a)', '@a.', '@b)', '@key', '[@key]', '@key,', '^sup^', '2^10^',
    '~sub~', 'H~2~O', '~~', '~~del~~', '$x$', '$$', '\\', '\\*', '\\_', '`c`', '``', '![a](i.png)', '{#id}',
    '{.cls}', '[t](u)', '[t](u){.c}', 'Mr.', 'e.g.', "'", '"', "it's", "'q'", '"dq"', '...', '<b>', '</b>',
    '&amp;', '#', '#x', '1.', '2)', 'A.', 'iv.', '(a)', ':', '|', 'Table:', '>', '=', '[^1]', '<http://x.y>',
    '{', '}', '[x]', '%', '|a|', '-1', '+1', '~', '^', '@', '\\-', '\\---', '--x', 'x--',
];
const WORDS = ['alpha', 'beta', 'gamma', 'delta', 'and', 'the', 'of', 'to', 'is'];

// A fixed linear congruential sequence, so that every run checks the same
// paragraphs.
function generated(count) {
    let seed = 20240601;
    const next = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    };
    const pick = (list) => list[Math.floor(next() * list.length)];
    const paragraphs = [];
    for (let i = 0; i < count; i++) {
        const length = 3 + Math.floor(next() * 12);
        let text = '';
        for (let k = 0; k < length; k++) {
            const lineStart = k === 0 || next() < 0.25;
            if (k > 0) text += lineStart ? '\n' : ' ';
            text += lineStart || next() >= 0.45 ? pick(WORDS) : pick(TOKENS);
        }
        paragraphs.push(text);
    }
    return paragraphs;
}

const separator = (i) => `SEPARATOR${i}`;

function documentOf(paragraphs) {
    return paragraphs.map((p, i) => `${separator(i)}\n\n${p}\n\n`).join('') + `${separator(paragraphs.length)}\n`;
}

const BLOCK = 'address|article|aside|blockquote|br|dd|details|div|dl|dt|figcaption|figure|footer|h[1-6]|header|hr|li|ol|p|section|summary|table|tbody|td|tfoot|th|thead|tr|ul';
const blockTag = new RegExp(`\\s*(</?(?:${BLOCK})\\b[^>]*>)\\s*`, 'gi');

// The rendering of each paragraph, found between the separators.
function renderParts(text) {
    const result = childProcess.spawnSync('pandoc', ['-f', 'markdown', '-t', 'html', '--wrap=none'],
        { input: text, encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`pandoc failed: ${result.stderr}`);
    const html = result.stdout.replace(/\s+/g, ' ').replace(blockTag, '$1').trim();
    const parts = [];
    const marker = /<p>SEPARATOR(\d+)<\/p>/g;
    let last = null;
    let lastEnd = 0;
    let m;
    while ((m = marker.exec(html))) {
        if (last !== null) parts[last] = html.slice(lastEnd, m.index);
        last = Number(m[1]);
        lastEnd = m.index + m[0].length;
    }
    return parts;
}

function format(text, mode) {
    const result = childProcess.spawnSync(tovrin,
        ['format', '--skip-embedded-formatters', '--stdin-file-path', 'readings.Rmd', '--wrap', mode],
        { input: text, encoding: 'utf8' });
    if (result.status !== 0 || result.error) {
        throw new Error(`tovrin --wrap ${mode} ended with status ${result.status}: ${result.stderr}`);
    }
    return result.stdout;
}

function main() {
    if (!tovrin) {
        console.error('usage: node pandoc_readings.cjs TOVRIN [COUNT]');
        return 2;
    }
    if (childProcess.spawnSync('pandoc', ['--version']).status !== 0) {
        console.log('skipped: pandoc is not installed');
        return SKIP;
    }
    const paragraphs = [...CASES, ...generated(generatedCount)];
    const input = documentOf(paragraphs);
    const expected = renderParts(input);
    let failures = 0;
    for (const mode of MODES) {
        const output = format(input, mode);
        const actual = renderParts(output);
        const written = output.split(/^SEPARATOR\d+\n/m);
        paragraphs.forEach((paragraph, i) => {
            if (actual[i] === expected[i]) return;
            failures++;
            console.log(`--wrap ${mode}: renders differently`);
            console.log(`  input:  ${JSON.stringify(paragraph)}`);
            console.log(`  output: ${JSON.stringify((written[i + 1] || '').trim())}`);
            console.log(`  before: ${JSON.stringify(expected[i])}`);
            console.log(`  after:  ${JSON.stringify(actual[i])}`);
        });
        if (format(output, mode) !== output) {
            failures++;
            console.log(`--wrap ${mode}: not stable`);
        }
    }
    console.log(`${paragraphs.length} paragraphs in ${MODES.length} modes: ${failures} failures`);
    return failures ? 1 : 0;
}

process.exitCode = main();
