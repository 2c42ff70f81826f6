/*
 * The floor that formatting YAML is compared against: libyaml's event parse
 * (no document tree, no emitter) over files held in memory. Built only with
 * the benchmarks, and only where libyaml is installed.
 *
 * Usage: libyaml_events LIST ROUNDS
 * LIST names one file per line. All files are read first; then every round
 * parses each file's events to the end of its stream or its first error.
 * Prints "SECONDS BYTES FILES FAILED": the CPU time of the rounds (reading
 * excluded), the bytes of one round, the files, and the files libyaml
 * refused in the last round.
 */
#define _POSIX_C_SOURCE 200809L /* clock_gettime */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <yaml.h>

struct text {
    unsigned char* bytes;
    size_t length;
};

static int read_file(const char* path, struct text* out) {
    FILE* file = fopen(path, "rb");
    size_t capacity = 65536;
    size_t length = 0;
    unsigned char* bytes = malloc(capacity);
    if (file == NULL || bytes == NULL) {
        if (file != NULL) {
            fclose(file);
        }
        free(bytes);
        return 0;
    }
    for (;;) {
        size_t got;
        if (length == capacity) {
            unsigned char* grown = realloc(bytes, capacity * 2);
            if (grown == NULL) {
                free(bytes);
                fclose(file);
                return 0;
            }
            bytes = grown;
            capacity *= 2;
        }
        got = fread(bytes + length, 1, capacity - length, file);
        if (got == 0) {
            break;
        }
        length += got;
    }
    fclose(file);
    out->bytes = bytes;
    out->length = length;
    return 1;
}

/* 1 when the whole stream parses, 0 at its first error. */
static int parse_events(const struct text* text) {
    yaml_parser_t parser;
    yaml_event_t event;
    int ok = 1;
    int done = 0;
    if (!yaml_parser_initialize(&parser)) {
        return 0;
    }
    yaml_parser_set_input_string(&parser, text->bytes, text->length);
    while (!done) {
        if (!yaml_parser_parse(&parser, &event)) {
            ok = 0;
            break;
        }
        done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    return ok;
}

static double cpu_seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    FILE* list;
    char line[4096];
    struct text* texts = NULL;
    size_t count = 0;
    size_t capacity = 0;
    size_t bytes = 0;
    size_t failed = 0;
    long rounds;
    long round;
    size_t k;
    double start;
    double seconds;
    if (argc != 3) {
        fprintf(stderr, "usage: libyaml_events LIST ROUNDS\n");
        return 2;
    }
    rounds = strtol(argv[2], NULL, 10);
    list = fopen(argv[1], "r");
    if (list == NULL || rounds < 1) {
        fprintf(stderr, "libyaml_events: cannot read %s\n", argv[1]);
        return 2;
    }
    while (fgets(line, sizeof line, list) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        if (line[0] == '\0') {
            continue;
        }
        if (count == capacity) {
            struct text* grown;
            capacity = capacity == 0 ? 1024 : capacity * 2;
            grown = realloc(texts, capacity * sizeof *texts);
            if (grown == NULL) {
                return 2;
            }
            texts = grown;
        }
        if (!read_file(line, &texts[count])) {
            fprintf(stderr, "libyaml_events: cannot read %s\n", line);
            return 2;
        }
        bytes += texts[count].length;
        ++count;
    }
    fclose(list);
    start = cpu_seconds();
    for (round = 0; round < rounds; ++round) {
        failed = 0;
        for (k = 0; k < count; ++k) {
            failed += parse_events(&texts[k]) ? 0 : 1;
        }
    }
    seconds = cpu_seconds() - start;
    printf("%.6f %zu %zu %zu\n", seconds, bytes, count, failed);
    for (k = 0; k < count; ++k) {
        free(texts[k].bytes);
    }
    free(texts);
    return 0;
}
