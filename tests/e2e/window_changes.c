/* Counts how often a window's pixels change: reads its image every few
 * milliseconds for a number of seconds and prints the number of reads that
 * differ from the read before. Cheap enough to leave the processors idle.
 * usage: window_changes WINDOW_ID SECONDS [INTERVAL_MS]   (DISPLAY from the environment) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static unsigned long checksum(XImage* image) {
    unsigned long sum = 1469598103ul;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) sum = (sum ^ XGetPixel(image, x, y)) * 1099511628211ul;
    return sum;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s WINDOW_ID SECONDS [INTERVAL_MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double seconds = atof(argv[2]);
    const long interval_ms = argc > 3 ? atol(argv[3]) : 10;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;

    struct timespec start, now, pause = {0, interval_ms * 1000000L};
    clock_gettime(CLOCK_MONOTONIC, &start);
    unsigned long previous = 0;
    int reads = 0, changes = 0;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((double)(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9 >= seconds) break;
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long sum = checksum(image);
            if (reads > 0 && sum != previous) ++changes;
            previous = sum;
            ++reads;
            XDestroyImage(image);
        }
        nanosleep(&pause, NULL);
    }
    printf("%d\n", changes);
    XCloseDisplay(display);
    return reads > 0 ? 0 : 1;
}
