//! Reads a style sheet into a list of rules, each a raw prelude and its
//! declarations as a name and a raw value, the least a rule-list parser
//! builds. Nested blocks of at-rules are read as rule lists of their own.

use cssparser::{
    AtRuleParser, CowRcStr, DeclarationListParser, DeclarationParser, ParseError, Parser,
    ParserInput, ParserState, QualifiedRuleParser, RuleListParser,
};

pub struct Declaration<'i> {
    pub name: CowRcStr<'i>,
    pub value: &'i str,
}

pub struct Rule<'i> {
    pub prelude: &'i str,
    pub declarations: Vec<Declaration<'i>>,
}

fn skip_rest<'i, 't>(input: &mut Parser<'i, 't>) -> &'i str {
    let start = input.position();
    while input.next().is_ok() {}
    input.slice_from(start)
}

struct DeclarationReader;

impl<'i> DeclarationParser<'i> for DeclarationReader {
    type Declaration = Declaration<'i>;
    type Error = ();

    fn parse_value<'t>(
        &mut self,
        name: CowRcStr<'i>,
        input: &mut Parser<'i, 't>,
    ) -> Result<Declaration<'i>, ParseError<'i, ()>> {
        let value = skip_rest(input);
        Ok(Declaration { name, value })
    }
}

impl<'i> AtRuleParser<'i> for DeclarationReader {
    type Prelude = ();
    type AtRule = Declaration<'i>;
    type Error = ();
}

struct RuleReader<'a, 'i> {
    rules: &'a mut Vec<Rule<'i>>,
}

impl<'a, 'i> QualifiedRuleParser<'i> for RuleReader<'a, 'i> {
    type Prelude = &'i str;
    type QualifiedRule = ();
    type Error = ();

    fn parse_prelude<'t>(
        &mut self,
        input: &mut Parser<'i, 't>,
    ) -> Result<&'i str, ParseError<'i, ()>> {
        Ok(skip_rest(input))
    }

    fn parse_block<'t>(
        &mut self,
        prelude: &'i str,
        _start: &ParserState,
        input: &mut Parser<'i, 't>,
    ) -> Result<(), ParseError<'i, ()>> {
        let declarations = DeclarationListParser::new(input, DeclarationReader)
            .filter_map(Result::ok)
            .collect();
        self.rules.push(Rule {
            prelude,
            declarations,
        });
        Ok(())
    }
}

impl<'a, 'i> AtRuleParser<'i> for RuleReader<'a, 'i> {
    type Prelude = ();
    type AtRule = ();
    type Error = ();

    fn parse_prelude<'t>(
        &mut self,
        _name: CowRcStr<'i>,
        input: &mut Parser<'i, 't>,
    ) -> Result<(), ParseError<'i, ()>> {
        skip_rest(input);
        Ok(())
    }

    fn rule_without_block(&mut self, _prelude: (), _start: &ParserState) -> Result<(), ()> {
        Ok(())
    }

    fn parse_block<'t>(
        &mut self,
        _prelude: (),
        _start: &ParserState,
        input: &mut Parser<'i, 't>,
    ) -> Result<(), ParseError<'i, ()>> {
        read_rules(input, self.rules, false);
        Ok(())
    }
}

fn read_rules<'i, 't>(input: &mut Parser<'i, 't>, rules: &mut Vec<Rule<'i>>, top_level: bool) {
    let reader = RuleReader { rules };
    if top_level {
        for _ in RuleListParser::new_for_stylesheet(input, reader) {}
    } else {
        for _ in RuleListParser::new_for_nested_rule(input, reader) {}
    }
}

/// The rules of a style sheet, in document order.
pub fn read_style_sheet(text: &str) -> Vec<Rule<'_>> {
    let mut input = ParserInput::new(text);
    let mut parser = Parser::new(&mut input);
    let mut rules = Vec::new();
    read_rules(&mut parser, &mut rules, true);
    rules
}

/// For a C caller: reads `length` bytes of UTF-8 text (invalid bytes are
/// replaced first, as a browser does) and returns the number of rules;
/// `declarations` receives the number of declarations when not null.
///
/// # Safety
/// `text` must point to `length` readable bytes.
#[no_mangle]
pub unsafe extern "C" fn cssparser_peer_read(
    text: *const u8,
    length: usize,
    declarations: *mut usize,
) -> usize {
    let bytes = std::slice::from_raw_parts(text, length);
    let text = String::from_utf8_lossy(bytes);
    let rules = read_style_sheet(&text);
    if !declarations.is_null() {
        *declarations = rules.iter().map(|rule| rule.declarations.len()).sum();
    }
    rules.len()
}
