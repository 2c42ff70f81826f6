// Round trip of to-yaml against an independent YAML 1.2 reader: every JSON
// file given (or found under a given directory) is run through
// `tovrin to-yaml`, and the YAML it prints must read back as the same data:
// the same mappings with the same keys in the same order, the same sequences,
// strings, booleans and nulls, and every number as a plain scalar whose text
// is the number's text in the JSON file; and `tovrin format` of that YAML
// must leave it unchanged. A JSON object with a repeated key must be refused
// instead.
//
// Usage: node json_yaml_roundtrip.cjs TOVRIN PATH...
// Exit status: 0 all agree, 1 a mismatch, 77 skipped (no YAML reader).
'use strict';

const fs = require('fs');
const path = require('path');
const childProcess = require('child_process');

const SKIP = 77;

function loadYaml() {
    const candidates = ['yaml', '/usr/share/nodejs/yaml', '/usr/lib/nodejs/yaml'];
    for (const candidate of candidates) {
        try {
            return require(candidate);
        } catch (error) {
            // try the next place
        }
    }
    return null;
}

// A strict JSON reader that keeps what JSON.parse throws away: the text of
// each number and every key of an object, repeated ones included. Only called
// on texts JSON.parse accepts, so it reports no errors of its own.
const NUMBER = /-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?/y;

function readJson(text) {
    let at = 0;
    const ws = () => {
        while (at < text.length && ' \t\n\r'.includes(text[at])) at++;
    };
    const value = () => {
        ws();
        const c = text[at];
        if (c === '{') {
            at++;
            const members = [];
            ws();
            if (text[at] === '}') {
                at++;
                return { kind: 'object', members };
            }
            for (;;) {
                ws();
                const key = string();
                ws();
                at++; // ':'
                members.push([key, value()]);
                ws();
                if (text[at++] === '}') return { kind: 'object', members };
            }
        }
        if (c === '[') {
            at++;
            const elements = [];
            ws();
            if (text[at] === ']') {
                at++;
                return { kind: 'array', elements };
            }
            for (;;) {
                elements.push(value());
                ws();
                if (text[at++] === ']') return { kind: 'array', elements };
            }
        }
        if (c === '"') return { kind: 'string', text: string() };
        for (const word of ['true', 'false', 'null']) {
            if (text.startsWith(word, at)) {
                at += word.length;
                return word === 'null' ? { kind: 'null' } : { kind: 'bool', value: word === 'true' };
            }
        }
        NUMBER.lastIndex = at;
        const match = NUMBER.exec(text);
        at += match[0].length;
        return { kind: 'number', text: match[0] };
    };
    const string = () => {
        const start = at;
        at++;
        while (text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
        at++;
        return JSON.parse(text.slice(start, at));
    };
    return value();
}

function repeatedKey(json) {
    if (json.kind === 'object') {
        const seen = new Set();
        for (const [key, member] of json.members) {
            if (seen.has(key)) return key;
            seen.add(key);
            const inner = repeatedKey(member);
            if (inner !== null) return inner;
        }
    } else if (json.kind === 'array') {
        for (const element of json.elements) {
            const inner = repeatedKey(element);
            if (inner !== null) return inner;
        }
    }
    return null;
}

// Where the YAML node differs from the JSON value, or null when it does not.
function difference(YAML, json, node, where) {
    const scalarText = () => (node.srcToken && node.srcToken.source) || '';
    switch (json.kind) {
    case 'object': {
        if (!YAML.isMap(node)) return `${where}: expected a mapping`;
        if (node.items.length !== json.members.length) {
            return `${where}: ${node.items.length} keys instead of ${json.members.length}`;
        }
        for (let i = 0; i < json.members.length; i++) {
            const [key, member] = json.members[i];
            const pair = node.items[i];
            if (!YAML.isScalar(pair.key) || pair.key.value !== key) {
                return `${where}: key ${i} is ${JSON.stringify(YAML.isScalar(pair.key) ? pair.key.value : '(not a scalar)')} instead of ${JSON.stringify(key)}`;
            }
            const inner = difference(YAML, member, pair.value, `${where}.${key}`);
            if (inner) return inner;
        }
        return null;
    }
    case 'array': {
        if (!YAML.isSeq(node)) return `${where}: expected a sequence`;
        if (node.items.length !== json.elements.length) {
            return `${where}: ${node.items.length} elements instead of ${json.elements.length}`;
        }
        for (let i = 0; i < json.elements.length; i++) {
            const inner = difference(YAML, json.elements[i], node.items[i], `${where}[${i}]`);
            if (inner) return inner;
        }
        return null;
    }
    case 'string':
        if (!YAML.isScalar(node) || node.value !== json.text) {
            return `${where}: expected the string ${JSON.stringify(json.text)}, got ${JSON.stringify(YAML.isScalar(node) ? node.value : null)}`;
        }
        return null;
    case 'number':
        if (!YAML.isScalar(node) || typeof node.value !== 'number' || node.type !== 'PLAIN' ||
            scalarText() !== json.text) {
            return `${where}: expected the number ${json.text}, got ${JSON.stringify(scalarText())}`;
        }
        return null;
    case 'bool':
        if (!YAML.isScalar(node) || node.value !== json.value) return `${where}: expected ${json.value}`;
        return null;
    case 'null':
        if (!YAML.isScalar(node) || node.value !== null) return `${where}: expected null`;
        return null;
    }
    return `${where}: unknown JSON value`;
}

function jsonFiles(start, found) {
    let stat;
    try {
        stat = fs.lstatSync(start);
    } catch (error) {
        return; // a corpus directory this machine lacks
    }
    if (stat.isDirectory()) {
        for (const name of fs.readdirSync(start).sort()) {
            jsonFiles(path.join(start, name), found);
        }
    } else if (stat.isFile() && start.endsWith('.json')) {
        found.push(start);
    }
}

// Runs tovrin with the arguments on one text; resolves to its status and
// output.
function runTovrin(tovrin, directory, args, text) {
    return new Promise((resolve) => {
        const child = childProcess.spawn(tovrin, args, { cwd: directory });
        const stdout = [];
        const stderr = [];
        child.stdout.on('data', (chunk) => stdout.push(chunk));
        child.stderr.on('data', (chunk) => stderr.push(chunk));
        child.on('error', (error) => resolve({ status: null, stdout: '', stderr: String(error) }));
        child.on('close', (status) => resolve({
            status,
            stdout: Buffer.concat(stdout).toString('utf8'),
            stderr: Buffer.concat(stderr).toString('utf8'),
        }));
        child.stdin.on('error', () => {}); // a refused input may close its end early
        child.stdin.end(text);
    });
}

// What is wrong with the run of one file, or null.
function check(YAML, file, text, run) {
    const json = readJson(text);
    const key = repeatedKey(json);
    if (key !== null) {
        const expected = 'duplicate key in JSON object: ' + key;
        if (run.status !== 1 || run.stdout !== '' || !run.stderr.includes(expected)) {
            return `a repeated key ${JSON.stringify(key)} was not refused (status ${run.status}): ${run.stderr}`;
        }
        return null;
    }
    if (run.status !== 0) return `status ${run.status}: ${run.stderr}`;
    const documents = YAML.parseAllDocuments(run.stdout, { version: '1.2', keepSourceTokens: true });
    if (!Array.isArray(documents) || documents.length !== 1) return 'the output is not one YAML document';
    const document = documents[0];
    if (document.errors.length > 0) {
        return `the YAML reader refused the output: ${document.errors[0].message}`;
    }
    return difference(YAML, json, document.contents, '$');
}

async function main() {
    const [given, ...roots] = process.argv.slice(2);
    const tovrin = path.resolve(given); // the runs happen in another directory
    const YAML = loadYaml();
    if (!YAML) {
        console.log('skipped: the YAML 1.2 reader (Debian package node-yaml) is not installed');
        return SKIP;
    }
    const files = [];
    for (const root of roots) jsonFiles(root, files);
    if (files.length === 0) {
        console.log('no JSON file found');
        return 1;
    }

    const inputs = [];
    const seen = new Set();
    let notStrict = 0;
    for (const file of files) {
        const text = fs.readFileSync(file, 'utf8');
        if (seen.has(text)) continue; // packages often ship the same file twice
        seen.add(text);
        try {
            JSON.parse(text);
            inputs.push({ file, text });
        } catch (error) {
            notStrict++; // not strict JSON (a byte-order mark, comments): out of scope here
        }
    }

    // The runs happen in an empty directory, so that no tovrin.toml applies.
    const directory = fs.mkdtempSync(path.join(require('os').tmpdir(), 'tovrin-read-back-'));
    // A few runs at a time: each start of the program costs more than most
    // of the files it reads.
    const failures = [];
    let refused = 0;
    let next = 0;
    const worker = async () => {
        while (next < inputs.length) {
            const { file, text } = inputs[next++];
            const run = await runTovrin(tovrin, directory,
                ['to-yaml', '--stdin-file-path', 'data.json'], text);
            let found = check(YAML, file, text, run);
            if (!found && run.status === 0) {
                const again = await runTovrin(tovrin, directory,
                    ['format', '--stdin-file-path', 'data.yaml'], run.stdout);
                if (again.status !== 0 || again.stdout !== run.stdout) {
                    found = `format of the YAML changed it (status ${again.status}) ${again.stderr}`;
                }
            }
            if (found) failures.push(`${file}: ${found}`);
            else if (run.status === 1) refused++;
        }
    };
    await Promise.all([worker(), worker(), worker(), worker()]);
    fs.rmdirSync(directory);

    const equal = inputs.length - refused - failures.length;
    console.log(`${files.length} JSON files, ${inputs.length + notStrict} different: ${equal} read back equal, ${refused} refused for a repeated key, ${notStrict} not strict JSON, ${failures.length} failed`);
    for (const failure of failures.sort()) console.log('FAIL ' + failure);
    return failures.length === 0 ? 0 : 1;
}

main().then((status) => {
    process.exitCode = status;
});
