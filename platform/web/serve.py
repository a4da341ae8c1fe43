#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1, .wasm as application/wasm.

  serve.py [--port N] SITE_DIR      (port 8013 by default; 0 takes any free one)

Prints the page's address and serves until interrupted. Where the port is
taken, it says so and serves on a free one instead.
"""
import argparse
import functools
import http.server
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.html': 'text/html; charset=utf-8'}

    def log_message(self, *args):
        pass  # quiet: the address is all a user needs to see


def make_server(site, port=0):
    """A server for SITE on 127.0.0.1:PORT (0: any free port); its address is server.server_port."""
    handler = functools.partial(SiteHandler, directory=site)
    return http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)


def main():
    parser = argparse.ArgumentParser(description='Serve the mask13 web page on 127.0.0.1.')
    parser.add_argument('--port', type=int, default=8013)
    parser.add_argument('site')
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error(f'--port {args.port}: not a port number (0 to 65535)')
    try:
        server = make_server(args.site, args.port)
    except OSError as e:
        print(f'serve.py: port {args.port} is not free ({e.strerror}); taking another', file=sys.stderr)
        server = make_server(args.site)
    print(f'mask13: http://127.0.0.1:{server.server_port}/  (Ctrl+C stops the server)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == '__main__':
    main()
