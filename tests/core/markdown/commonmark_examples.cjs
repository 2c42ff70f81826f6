// The CommonMark and GFM examples that Debian's cmark-gfm package installs,
// formatted by tovrin in every wrap mode: each output must render to the same
// HTML as its input under cmark-gfm with the GFM extensions, and formatting
// the output again must change nothing.
//
// Renderings are compared after white space is normalised: outside <pre>
// every run of white space is one space, and white space next to a block tag
// is dropped. Nothing else is forgiven.
//
// Usage: node commonmark_examples.cjs TOVRIN [EXAMPLES.txt.gz] [CMARK-GFM]
// Exit status: 0 every example kept, 1 a difference, 77 skipped (no renderer
// or no examples on this machine).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const childProcess = require('child_process');

const SKIP = 77;
const tovrin = process.argv[2] && path.resolve(process.argv[2]);
const examplesPath = process.argv[3] || '/usr/share/doc/cmark-gfm/spec.txt.gz';
const cmark = process.argv[4] || 'cmark-gfm';

// Each run: a name and the arguments given to `tovrin format`.
const RUNS = [
    ['none', ['--wrap', 'none']],
    ['paragraph', ['--wrap', 'paragraph']],
    ['sentence', ['--wrap', 'sentence']],
    ['40', ['--wrap', '40']],
    ['sentence-40', ['--wrap', 'sentence:40']],
    ['canonical', ['--canonical']],
];

function readExamples(file) {
    const text = zlib.gunzipSync(fs.readFileSync(file)).toString('utf8');
    const fence = '````````````````````````````````';
    const lines = text.split('\n');
    const examples = [];
    for (let i = 0; i < lines.length; i++) {
        if (!lines[i].startsWith(fence + ' example')) continue;
        const markdown = [];
        let j = i + 1;
        while (j < lines.length && lines[j] !== '.') markdown.push(lines[j++]);
        while (j < lines.length && lines[j] !== fence) j++;
        const source = markdown.map((line) => line + '\n').join('').replace(/\u2192/g, '\t');
        examples.push({ number: examples.length + 1, line: i + 1, source });
        i = j;
    }
    return examples;
}

function render(text) {
    const result = childProcess.spawnSync(cmark, ['--unsafe',
        '-e', 'table', '-e', 'strikethrough', '-e', 'autolink', '-e', 'tasklist', '-e', 'footnotes'],
    { input: text, encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`${cmark} failed: ${result.stderr}`);
    return normalise(result.stdout);
}

const BLOCK = 'address|article|aside|blockquote|br|dd|details|div|dl|dt|figcaption|figure|footer|h[1-6]|header|hr|li|ol|p|section|summary|table|tbody|td|tfoot|th|thead|tr|ul';
const blockTag = new RegExp(`\\s*(</?(?:${BLOCK})\\b[^>]*>)\\s*`, 'gi');

function normalise(html) {
    return html.split(/(<pre\b[\s\S]*?<\/pre>)/).map((part, i) => (i % 2 ? part
        : part.replace(/\s+/g, ' ').replace(blockTag, '$1'))).join('').trim();
}

function runTovrin(args, directory, home) {
    return childProcess.spawnSync(tovrin, ['format', '--skip-embedded-formatters', ...args, directory],
        { encoding: 'utf8', env: { ...process.env, HOME: home }, cwd: directory });
}

function main() {
    if (!tovrin) {
        console.error('usage: node commonmark_examples.cjs TOVRIN [EXAMPLES.txt.gz] [CMARK-GFM]');
        return 2;
    }
    if (!fs.existsSync(examplesPath)) {
        console.log(`skipped: ${examplesPath} is not on this machine (Debian package cmark-gfm)`);
        return SKIP;
    }
    if (childProcess.spawnSync(cmark, ['--version']).status !== 0) {
        console.log(`skipped: ${cmark} is not installed`);
        return SKIP;
    }
    const only = process.env.TOVRIN_EXAMPLE ? Number(process.env.TOVRIN_EXAMPLE) : 0;
    const examples = readExamples(examplesPath).filter((e) => !only || e.number === only);
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tovrin-commonmark-'));
    const home = path.join(scratch, 'home');
    fs.mkdirSync(home);
    const expected = examples.map((e) => render(e.source));
    let failures = 0;
    const report = (example, run, what, output) => {
        failures++;
        console.log(`example ${example.number} (line ${example.line}), ${run}: ${what}`);
        console.log(`  input:  ${JSON.stringify(example.source)}`);
        if (output !== undefined) console.log(`  output: ${JSON.stringify(output)}`);
    };
    try {
        for (const [name, args] of RUNS) {
            const directory = path.join(scratch, name);
            fs.mkdirSync(directory);
            const file = (e) => path.join(directory, `example-${String(e.number).padStart(3, '0')}.md`);
            for (const e of examples) fs.writeFileSync(file(e), e.source);
            const first = runTovrin(args, directory, home);
            if (first.status !== 0 || first.error) {
                console.log(`${name}: tovrin ended with status ${first.status}: ${first.stderr}`);
                failures++;
            }
            const outputs = examples.map((e) => fs.readFileSync(file(e), 'utf8'));
            runTovrin(args, directory, home);
            examples.forEach((e, k) => {
                const output = outputs[k];
                const again = fs.readFileSync(file(e), 'utf8');
                if (output !== e.source) {
                    const html = render(output);
                    if (html !== expected[k]) {
                        report(e, name, 'renders differently', output);
                        console.log(`  before: ${JSON.stringify(expected[k])}`);
                        console.log(`  after:  ${JSON.stringify(html)}`);
                    }
                }
                if (again !== output) {
                    report(e, name, 'not stable', output);
                    console.log(`  again:  ${JSON.stringify(again)}`);
                }
            });
        }
    } finally {
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    console.log(`${examples.length} examples in ${RUNS.length} runs: ${failures} failures`);
    return failures ? 1 : 0;
}

process.exitCode = main();
