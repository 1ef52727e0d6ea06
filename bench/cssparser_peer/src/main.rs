//! Reads one style sheet file, for whole-process timings; prints the
//! number of rules and declarations.

fn main() {
    let path = match std::env::args().nth(1) {
        Some(path) => path,
        None => {
            eprintln!("usage: cssparser_peer FILE.css");
            std::process::exit(2);
        }
    };
    let bytes = match std::fs::read(&path) {
        Ok(bytes) => bytes,
        Err(error) => {
            eprintln!("cssparser_peer: {}: {}", path, error);
            std::process::exit(2);
        }
    };
    let text = String::from_utf8_lossy(&bytes);
    let rules = cssparser_peer::read_style_sheet(&text);
    let declarations: usize = rules.iter().map(|rule| rule.declarations.len()).sum();
    println!("{} rules, {} declarations", rules.len(), declarations);
}
