#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1, .wasm as application/wasm.

  serve.py [--port N] SITE_DIR      (port 8013 by default; 0 takes any free one)

Prints the page's address and serves until interrupted. Where the default
port is taken, it says so and serves on a free one instead; a port that was
named is that port or none: where it cannot be used, one line says why.
Every answer says Cache-Control: no-cache, so that a browser asks again each
time and a rebuilt site is never shown from its cache; a file goes gzipped
to a browser that accepts it.
"""
import argparse
import errno
import functools
import gzip
import http
import http.server
import io
import os
import re
import sys

DEFAULT_PORT = 8013


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.html': 'text/html; charset=utf-8'}

    def send_head(self):
        # A path that no file can have (a NUL byte, from %00) is refused
        # before the file system sees it, which would raise instead of failing.
        path = self.translate_path(self.path)
        if '\0' in path:
            self.send_error(http.HTTPStatus.BAD_REQUEST, 'No file has this name')
            return None
        if os.path.isdir(path) and self.path.split('?', 1)[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        if not self.accepts_gzip() or not os.path.isfile(path):
            return super().send_head()  # a folder's listing, a redirection, an error, or not gzipped
        try:
            with open(path, 'rb') as f:
                body, modified = gzip.compress(f.read(), mtime=0), os.fstat(f.fileno()).st_mtime
        except OSError:
            return super().send_head()  # its own answer for a file it cannot read
        self.send_response(http.HTTPStatus.OK)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Last-Modified', self.date_time_string(modified))
        self.end_headers()
        return io.BytesIO(body)

    def accepts_gzip(self):
        """Whether the request's Accept-Encoding takes gzip (named, or as *, without q=0)."""
        for coding in self.headers.get('Accept-Encoding', '').split(','):
            name, _, parameters = coding.partition(';')
            if name.strip().lower() in ('gzip', 'x-gzip', '*'):
                return not re.fullmatch(r'q=0(\.0{0,3})?', parameters.replace(' ', '').lower())
        return False

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, *args):
        pass  # quiet: the address is all a user needs to see


class SiteServer(http.server.ThreadingHTTPServer):
    # The listen queue holds a page's worth of requests made at once (the
    # socket module's default, 5, makes the rest wait for a retry).
    request_queue_size = 128


def make_server(site, port=0):
    """A server for SITE on 127.0.0.1:PORT (0: any free port); its address is server.server_port."""
    handler = functools.partial(SiteHandler, directory=site)
    return SiteServer(('127.0.0.1', port), handler)


def why(e, port):
    """Why PORT cannot be used, in a few words."""
    if e.errno == errno.EACCES and 0 < port < 1024:
        return f'{e.strerror} (ports below 1024 need root)'
    return e.strerror or str(e)


def main():
    parser = argparse.ArgumentParser(description='Serve the mask13 web page on 127.0.0.1.')
    parser.add_argument('--port', type=int, default=None, help=f'the port (default {DEFAULT_PORT}; 0: any free one)')
    parser.add_argument('site')
    args = parser.parse_args()
    if args.port is not None and not 0 <= args.port <= 65535:
        parser.error(f'--port {args.port}: not a port number (0 to 65535)')
    if not os.path.isdir(args.site):
        print(f'serve.py: {args.site}: no such folder (scripts/web.sh builds the site)', file=sys.stderr)
        return 1
    port = DEFAULT_PORT if args.port is None else args.port
    try:
        server = make_server(args.site, port)
    except OSError as e:
        if args.port is not None:
            print(f'serve.py: port {port} cannot be used: {why(e, port)}', file=sys.stderr)
            return 1
        print(f'serve.py: port {port} cannot be used ({why(e, port)}); taking another', file=sys.stderr)
        server = make_server(args.site)
    print(f'mask13: http://127.0.0.1:{server.server_port}/  (Ctrl+C stops the server)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
